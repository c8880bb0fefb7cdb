; Calls the disk controller's entry points as the BASIC would: each result is
; kept as two bytes, the carry then the status at $604E.
DKOPC   equ $6048
DKDRV   equ $6049
DKTRK   equ $604B
DKSEC   equ $604C
DKSTA   equ $604E
DKBUF   equ $604F
RESULTS equ $6090           ; 7 results of 2 bytes
OPAFTER equ $60A0           ; operation byte after the format call
DONE    equ $60A1           ; $AA once every call is made

RESET   equ $E12E
WRITE   equ $E17D
READ    equ $E202
NOP1    equ $E23F
NOP2    equ $E30C
FORMAT  equ $E347

        org $E800
reset   lds #$7F00
        ldu #RESULTS
        clr DONE
        clr DKDRV
        lda #1
        sta DKTRK
        lda #2
        sta DKSEC
        ldd #$6200
        std DKBUF
        ldx #READ           ; track 1 sector 2 into $6200
        bsr call
        lda #3
        sta DKSEC
        ldd #$6300
        std DKBUF
        ldx #READ           ; track 1 sector 3, spoilt on the image
        bsr call
        lda #2
        sta DKSEC
        ldd #$6200
        std DKBUF
        ldx #WRITE          ; the drive is read-only
        bsr call
        lda #1
        sta DKDRV
        ldx #NOP1           ; drive 1 is empty
        bsr call
        clr DKDRV
        ldx #NOP2
        bsr call
        ldx #RESET
        bsr call
        lda #$C3
        sta DKOPC
        ldx #FORMAT         ; refused, then through the ROM's own code
        bsr call
        lda DKOPC
        sta OPAFTER
        lda #$AA
        sta DONE
idle    bra idle

call    lda #$FF
        sta DKSTA
        jsr ,x
        tfr cc,a
        anda #$01
        ldb DKSTA
        std ,u++
        rts

        org $FFFE
        fdb reset
