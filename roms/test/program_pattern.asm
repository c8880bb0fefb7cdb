; The window test of the enlarged picture: the whole screen a checkerboard
; of single white and black pixels, which any filtering turns grey.
        org $E800
        include program_screen.inc
        lda #$F8            ; foreground white, background black, saturated
colour  sta ,x+
        cmpx #SCREEN+8000
        bne colour
        lda #$01
        sta PRC             ; form page
        ldx #SCREEN
row     ldb #40
        lda #$AA            ; even lines start white
even    sta ,x+
        decb
        bne even
        ldb #40
        lda #$55            ; odd lines start black
odd     sta ,x+
        decb
        bne odd
        cmpx #SCREEN+8000
        bne row
idle    bra idle

        org $FFFE
        fdb reset
