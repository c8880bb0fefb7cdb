; A busy machine for the frame benchmark, over and over: the processor's
; benchmark round of work, then four character cells drawn (8 form bytes and
; 8 colour bytes each) at the next places of the screen; the timer
; interrupts at 50 Hz all along.
DDRC    equ $E7C2
PRC     equ $E7C3
TCR     equ $E7C5
TMSB    equ $E7C6
TLSB    equ $E7C7
PERIOD  equ 19968           ; one frame of cycles

SEED    equ $00             ; direct-page variables, page $61
SUM     equ $02
SWAPPED equ $04
CELL    equ $06             ; screen offset of the next character cell
TICKS   equ $08             ; timer interrupts taken
ROUNDS  equ $0A
COLUMN  equ $0C             ; of the next cell, 0 to 39
SRC     equ $6200
DST     equ $6300
SORTBUF equ $6400
NCOPY   equ 64
NSORT   equ 24

        org $E800
        setdp $61
reset   lds #$7F00
        lda #$61
        tfr a,dp
        ldd #$1234
        std <SEED
        ldd #0
        std <CELL
        std <TICKS
        std <ROUNDS
        clr <COLUMN
        lda #$FF
        sta DDRC
        lda #$01
        sta TCR             ; hold the timer while the latch is loaded
        ldd #PERIOD
        sta TMSB
        stb TLSB
        lda #$40            ; continuous, interrupt enabled, no prescaler
        sta TCR
        andcc #$EF

round   jsr work
        ldb #4              ; four character cells a round
cells   pshs b
        jsr draw
        puls b
        decb
        bne cells
        ldd <ROUNDS
        addd #1
        std <ROUNDS
        lbra round

; One 8-line character cell: form bytes from the sorted buffer, then the
; colours, at CELL; the cells follow each other over the 1000 of the screen.
draw    pshs x,y,u
        ldx #$4000
        ldd <CELL
        leax d,x
        lda #$01
        sta PRC             ; form page
        ldy #SORTBUF
        ldb #8
        bsr column
        clr PRC             ; colour page
        ldy #SRC
        ldb #8
        bsr column
        inc <COLUMN         ; next cell: 40 cells a row, 8 lines a cell
        lda <COLUMN
        cmpa #40
        blo samerow
        clr <COLUMN
        ldd <CELL
        addd #7*40+1
        bra endrow
samerow ldd <CELL
        addd #1
endrow  cmpd #8000
        blo keep
        ldd #0
keep    std <CELL
        puls x,y,u,pc

; B bytes from Y, down a column of the screen from X; X is kept.
column  pshs x
next    lda ,y+
        sta ,x
        leax 40,x
        decb
        bne next
        puls x,pc

irq     lda TMSB            ; clears the timer flag
        ldd <TICKS
        addd #1
        std <TICKS
        rti

        include "bench_work.inc"

        org $FFF8
        fdb irq
        org $FFFE
        fdb reset
