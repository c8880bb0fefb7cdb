; Records 16 bytes $57 through the monitor's byte routine at $F07C, then
; keeps how many went onto the tape and the status the last one left.
K7ENTRY equ $F07C
K7OP    equ $6029
K7ST    equ $602A
WRITTEN equ $6080
LASTST  equ $6081
LEFT    equ $6082

        org $E800
reset   lds #$7F00
        clr WRITTEN
        clr LASTST
        clr K7ST
        lda #16
        sta LEFT
next    lda #$08            ; write the byte in B
        sta K7OP
        ldb #$57
        jsr K7ENTRY
        bcs failed
        inc WRITTEN
failed  lda K7ST
        sta LASTST
        dec LEFT
        bne next
idle    bra idle

        org $FFFE
        fdb reset
