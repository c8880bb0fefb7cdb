; Processor benchmark workload on a flat 64 KB memory: pseudo-random fill
; through a subroutine, block copies by words and bytes, a checksum and a
; bubble sort, over and over. PASSES counts completed rounds.
SEED    equ $00             ; direct-page variables
SUM     equ $02
SWAPPED equ $04
PASSES  equ $0100           ; 16 bits, extended
SRC     equ $2000
DST     equ $3000
SORTBUF equ $4000
NCOPY   equ 128
NSORT   equ 16

        org $1000
        setdp $00
start   lds #$0800
        ldu #$0C00
        clra
        tfr a,dp
        ldd #$1234
        std <SEED
        ldd #0
        std PASSES

round   ldx #SRC            ; fill the source with pseudo-random bytes
        ldb #NCOPY
mix     bsr random
        sta ,x+
        decb
        bne mix

        ldx #SRC            ; copy it by words
        ldy #DST
copy    ldd ,x++
        std ,y++
        cmpx #SRC+NCOPY
        bne copy

        ldd #0              ; 16-bit sum of the copy
        std <SUM
        ldx #DST
csum    ldb ,x+
        clra
        addd <SUM
        std <SUM
        cmpx #DST+NCOPY
        bne csum

        ldx #DST            ; first bytes to the sort buffer, one at a time
        ldy #SORTBUF
        ldb #NSORT
bcopy   lda ,x+
        sta ,y+
        decb
        bne bcopy

        jsr sort
        ldd PASSES
        addd #1
        std PASSES
        lbra round

; A = next pseudo-random byte; seed = seed * 5 + $3619. Keeps B.
random  pshs b
        ldd <SEED
        aslb
        rola
        aslb
        rola
        addd <SEED
        addd #$3619
        std <SEED
        puls b,pc

; Bubble sort of NSORT unsigned bytes at SORTBUF.
sort    clr <SWAPPED
        ldx #SORTBUF
        ldb #NSORT-1
inner   lda ,x
        cmpa 1,x
        bls inorder
        pshs a
        lda 1,x
        sta ,x
        puls a
        sta 1,x
        inc <SWAPPED
inorder leax 1,x
        decb
        bne inner
        tst <SWAPPED
        bne sort
        rts
