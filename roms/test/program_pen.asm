; The light pen's window test: a red picture with one mark of 8 pixels at
; the pen, green while the pen is up and blue while it is pressed.
LPEN    equ $FBD3           ; X = column, Y = line
PEN_UP  equ $02             ; PRC bit: set while the pen's button is up
WHERE   equ $6000           ; the mark's address
LINE    equ $6002           ; 40 x the pen's line

        org $E800
        include program_screen.inc
        lda #$C1            ; background red, saturated
red     sta ,x+
        cmpx #SCREEN+8000
        bne red
        ldx #SCREEN
        stx WHERE

loop    jsr LPEN
        tfr y,d
        lda #40
        mul                 ; the line is below 256: it is all in B
        std LINE
        tfr x,d
        lsra
        rorb
        lsra
        rorb
        lsra
        rorb                ; the column's byte
        addd LINE
        addd #SCREEN
        tfr d,u
        cmpu WHERE
        beq mark
        ldx WHERE
        lda #$C1
        sta ,x              ; the old mark back to red
        stu WHERE
mark    lda #$C2            ; green: up
        ldb PRC
        bitb #PEN_UP
        bne paint
        lda #$C4            ; blue: pressed
paint   sta ,u
        bra loop

        org $FFFE
        fdb reset
