; Scans the key matrix without end: the rows as last read at $6100-$6107,
; and every change as a (row, value) pair logged from $6200.
PIAA    equ $E7C8
PIAB    equ $E7C9
CRA     equ $E7CA
CRB     equ $E7CB
ROWS    equ $6100
LOGPTR  equ $6110
LOG     equ $6200
LOGEND  equ $6400

        org $E800
reset   lds #$7F00
        clr CRA
        clr PIAA            ; port A: inputs (the row)
        clr CRB
        lda #$FF
        sta PIAB            ; port B: outputs (the row number)
        lda #$04
        sta CRA             ; data registers from now on
        sta CRB
        ldx #LOG
        stx LOGPTR
        ldx #ROWS
        lda #$FF
init    sta ,x+
        cmpx #ROWS+8
        bne init

scan    clrb
        ldx #ROWS
row     stb PIAB
        lda PIAA
        cmpa ,x
        beq same
        sta ,x
        ldy LOGPTR
        cmpy #LOGEND
        beq same
        stb ,y+
        sta ,y+
        sty LOGPTR
same    leax 1,x
        incb
        cmpb #8
        bne row
        bra scan

        org $FFFE
        fdb reset
