; Reads the whole cassette through the monitor's byte routine at $F07C,
; keeping every byte, until the routine reports an error.
K7ENTRY equ $F07C
K7OP    equ $6029
K7ST    equ $602A
COUNT   equ $6080           ; bytes read without error, 16 bits
LASTST  equ $6082           ; status left by the failing read
DONE    equ $6083           ; $AA once the tape has run out
BUFFER  equ $6100
BUFEND  equ $7000

        org $E800
reset   lds #$7F00
        ldx #BUFFER
        clr DONE
next    lda #$22            ; read; the service ignores bits 5 to 7
        sta K7OP
        jsr K7ENTRY
        bcs finish
        stb ,x+
        cmpx #BUFEND
        bne next
finish  tfr x,d
        subd #BUFFER
        std COUNT
        lda K7ST
        sta LASTST
        lda #$AA
        sta DONE
idle    bra idle

        org $FFFE
        fdb reset
