* Exercises the service traps from a program: reads the planted bytes,
* runs unknown traps in ROM and RAM, the light pen and the shifted-key service.
RESULT  EQU     $6100

        ORG     $E800
reset   LDS     #$9F00
        ORCC    #$50
        LDD     $F07C           ; cassette trap: 02 39
        STD     RESULT
        LDD     $FBD3           ; light-pen trap: 02 39
        STD     RESULT+2
        FCB     $02             ; no service here: a one-byte no-operation
        LDA     #$5A
        STA     RESULT+4

        ORCC    #$01
        JSR     $FBD3           ; light pen: X, Y, carry cleared
        TFR     CC,A
        STA     RESULT+5
        STX     RESULT+6
        STY     RESULT+8

        LDU     #RESULT+10
        LDB     #$31
        ORCC    #$08            ; N set: a shifted key code
        JSR     $F1F2
        LDB     #$41
        ORCC    #$08
        JSR     $F1F2

        LDD     #$0239          ; a trap byte and RTS copied to RAM
        STD     $6200
        JSR     $6200
        LDA     #$A5
        STA     RESULT+15
done    BRA     done

* Stands where the ROM's keyboard routine branches on N; the trap takes
* the place of the BPL opcode and keeps its offset.
        ORG     $F1F2
        BPL     plus
        LDB     #$EE
plus    STB     ,U+
        RTS

        ORG     $FFFE
        FDB     reset
