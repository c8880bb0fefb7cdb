; A busy machine for the frame benchmark: arithmetic, a steady stream of
; video writes over both pages, and the timer interrupt at 50 Hz.
CRC     equ $E7C1
DDRC    equ $E7C2
PRC     equ $E7C3
TCR     equ $E7C5
TMSB    equ $E7C6
TLSB    equ $E7C7
TICKS   equ $6100           ; timer interrupts taken, 16 bits
SUM     equ $6102
PAGE    equ $6104
PERIOD  equ 19968           ; one frame of cycles

        org $E800
reset   lds #$7F00
        ldd #0
        std TICKS
        std SUM
        sta PAGE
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

pass    lda PAGE
        eora #$01
        sta PAGE
        sta PRC
        ldx #$4000
        ldy #$E800
cell    lda ,y+             ; some ROM bytes through the arithmetic
        ldb #$25
        mul
        addd SUM
        std SUM
        eora ,x
        sta ,x+
        cmpy #$F000
        bne same
        ldy #$E800
same    cmpx #$4000+8000
        bne cell
        bra pass

irq     lda TMSB            ; clears the timer flag
        ldd TICKS
        addd #1
        std TICKS
        rti

        org $FFF8
        fdb irq
        org $FFFE
        fdb reset
