; Draws a known picture: the top half red and blue, the bottom half green and
; white, four pixels each, and the last cell cyan and magenta.
PRC     equ $E7C3
DDRC    equ $E7C2
MARK    equ $6100

        org $E800
reset   lds #$7F00
        lda #$FF
        sta DDRC
        clr PRC             ; colour page
        ldx #$4000
        lda #$CC            ; foreground red, background blue
top     sta ,x+
        cmpx #$4000+4000
        bne top
        lda #$D7            ; foreground green, background white
bottom  sta ,x+
        cmpx #$4000+7999
        bne bottom
        lda #$F5            ; foreground cyan, background magenta
        sta ,x
        lda #$01
        sta PRC             ; form page
        ldx #$4000
        lda #$F0
form    sta ,x+
        cmpx #$4000+8000
        bne form
        lda #$5A
        sta MARK
idle    bra idle

        org $FFFE
        fdb reset
