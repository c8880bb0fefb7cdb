* Selects each cartridge bank by writing $0000-$0003 and records the bank
* marker at $0100; then, with two banks or more, runs the cartridge code
* that switches banks under its own feet.
RESULT  EQU     $6100

        ORG     $E800
reset   LDS     #$9F00
        ORCC    #$50
        LDU     #RESULT
        STA     $0000
        LDA     $0100
        STA     ,U+
        STA     $0001
        LDA     $0100
        STA     ,U+
        STA     $0002
        LDA     $0100
        STA     ,U+
        STA     $0003
        LDA     $0100
        STA     ,U+
        STA     $2001           ; upper half: no selection
        LDA     $0100
        STA     ,U+
        STA     $0000
        LDA     $0100
        STA     ,U+

        LDA     RESULT+1
        CMPA    #$B1
        BNE     finish          ; bank 1 missing
        JSR     $0200
finish  LDA     #$A5
        STA     RESULT+$10
done    BRA     done

        ORG     $FFFE
        FDB     reset
