* Scans the eight keyboard rows through the system PIA into $6100-$6107
* and copies the extension PIA ports (joysticks) to $6108-$6109, forever.
        ORG     $E800
reset   LDS     #$9F00
        ORCC    #$50
        LDA     #$FF
        STA     $E7C9           ; port B direction: all outputs
        LDA     #$04
        STA     $E7CB           ; port B data
        STA     $E7CA           ; port A data (all inputs)
        STA     $E7CE           ; extension port A data
        STA     $E7CF           ; extension port B data
scan    LDU     #$6100
        LDB     #$F0            ; row 0, data bank 2
row     STB     $E7C9
        LDA     $E7C8
        STA     ,U+
        INCB
        CMPB    #$F8
        BNE     row
        LDA     $E7CC
        STA     ,U+
        LDA     $E7CD
        STA     ,U+
        BRA     scan

        ORG     $FFFE
        FDB     reset
