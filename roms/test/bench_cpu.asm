; Processor benchmark workload on a flat 64 KB memory: the shared round of
; processor work over and over. PASSES counts completed rounds.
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

round   jsr work
        ldd PASSES
        addd #1
        std PASSES
        bra round

        include "bench_work.inc"
