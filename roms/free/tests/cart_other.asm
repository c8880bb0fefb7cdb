* A cartridge of some other kind: the monitor names it by the 25 characters
* after its first blank and does not start it.
        ORG     $0000
        FCC     "ROM Jeu^d'essai {autre}     "
entry   LDA     #$C7
        STA     $6200
idle    BRA     idle
