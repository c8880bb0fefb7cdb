* A cartridge with the free header: the monitor names it and starts it.
        ORG     $0000
        FCC     "CART "
        FCC     "Cartouche d'essai libre  "
        FDB     entry
entry   LDA     #$C7
        STA     $6200
idle    BRA     idle
