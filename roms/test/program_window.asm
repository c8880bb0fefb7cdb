; The program's window test: a known picture, the top half red and the
; bottom half blue, that turns all green for good once RETURN is seen down.
PIAA    equ $E7C8
PIAB    equ $E7C9
CRA     equ $E7CA
CRB     equ $E7CB
RET_ROW equ 6               ; RETURN: row 6, column bit $10
RET_BIT equ $10

        org $E800
        include program_screen.inc
        lda #$C1            ; background red, saturated
top     sta ,x+
        cmpx #SCREEN+4000
        bne top
        lda #$C4            ; background blue, saturated
bottom  sta ,x+
        cmpx #SCREEN+8000
        bne bottom

        clr CRA
        clr PIAA            ; port A: inputs (the row)
        clr CRB
        lda #$FF
        sta PIAB            ; port B: outputs (the row number)
        lda #$04
        sta CRA             ; data registers from now on
        sta CRB
wait    lda #RET_ROW
        sta PIAB
        lda PIAA
        bita #RET_BIT
        bne wait

        ldx #SCREEN
        lda #$C2            ; background green, saturated
green   sta ,x+
        cmpx #SCREEN+8000
        bne green
idle    bra idle

        org $FFFE
        fdb reset
