* A cartridge that runs the machine's timer hook at 2 kHz for 50 frames,
* counting the interrupts, then clears the screen, prints a line and returns
* by RTS with the hook still on: the monitor must take the timer back.

        INCLUDE ../hw.inc

TICKS   EQU     $7F00           ; word, counted by the hook
SEEN    EQU     $7F02           ; A as the hook found it
RESULT  EQU     $7F03           ; word: the interrupts in MEASURE frames
PERIOD  EQU     500             ; cycles
MEASURE EQU     50

        ORG     $0000
        FCC     "CART "
        FCC     "Essai du crochet du timer"
        FDB     entry

entry   LDX     #hook
        STX     TIMEPT
        LDD     #PERIOD
        STA     TMSB
        STB     TLSB            ; the low byte restarts the count
        LDA     STATUS
        ORA     #TIMEHOOK
        STA     STATUS
        BSR     nextframe
        LDD     #0
        STD     TICKS
        LDB     #MEASURE
.frame  BSR     nextframe
        DECB
        BNE     .frame
        LDD     TICKS
        STD     RESULT
        LDX     #text
.print  LDB     ,X+
        BEQ     .back
        JSR     PUTC
        BRA     .print
.back   RTS

* Waits for the start of the next frame's displayed lines.
nextframe
.shown  LDA     BEAM
        BMI     .shown
.blank  LDA     BEAM
        BPL     .blank
        RTS

hook    STA     SEEN
        LDA     TMSB            ; acknowledges the timer
        LDD     TICKS
        ADDD    #1
        STD     TICKS
        RTI

text    FCB     $0C
        FCC     "RETOUR"
        FCB     $0D,$0A,0
