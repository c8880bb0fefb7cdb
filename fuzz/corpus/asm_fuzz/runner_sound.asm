; A steady square wave on the buzzer: the level changes every 1000 cycles or so.
CRC     equ $E7C1

        org $E800
reset   lds #$7F00
loop    lda #$30            ; buzzer output, level 128
        sta CRC
        bsr wait
        lda #$38            ; level 0
        sta CRC
        bsr wait
        bra loop

wait    ldx #120
delay   leax -1,x
        bne delay
        rts

        org $FFFE
        fdb reset
