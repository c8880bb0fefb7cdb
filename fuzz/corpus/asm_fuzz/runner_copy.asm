; Copies the first 16 bytes of the cartridge port to $6100, then waits.
DEST    equ $6100

        org $E800
reset   lds #$7F00
        ldx #$0000
        ldy #DEST
copy    lda ,x+
        sta ,y+
        cmpx #$0010
        bne copy
idle    bra idle

        org $FFFE
        fdb reset
