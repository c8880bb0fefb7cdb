* The disk demo, loaded by its boot sector: bands of colour under a title,
* and a bar that sweeps across them.

        INCLUDE ../hw.inc

MARK    EQU     $9F10
RUNNING EQU     MARK            ; $D1 once the picture is drawn
SWEEPS  EQU     MARK+1          ; word: frames shown
BARX    EQU     MARK+3

        ORG     $8000
start
        ORCC    #$50
        LDS     #MARK
        LDA     #$C0+7*8
        STA     ATTR
        JSR     MCLS
        LDA     PRC             ; colour page
        ANDA    #$FE
        STA     PRC
        LDX     #VIDEO+40*16
.line   CLRB
.col    TFR     B,A             ; four cells a colour
        LSRA
        LSRA
        ANDA    #7
        ORA     #$C0+7*8
        STA     ,X+
        INCB
        CMPB    #40
        BLO     .col
        CMPX    #VIDEO+8000
        BLO     .line
        LDA     #$C0+3*8+4
        STA     ATTR
        LDD     #$0000
        JSR     MLOCATE
        LDX     #title
        JSR     MPUTS
        CLR     SWEEPS
        CLR     SWEEPS+1
        CLR     BARX
        LDA     #$D1
        STA     RUNNING
loop    LDA     BEAM
        BPL     loop
.shown  LDA     BEAM
        BMI     .shown
        LDA     PRC             ; form page
        ORA     #$01
        STA     PRC
        LDB     BARX
        BSR     column
        INCB
        CMPB    #40
        BLO     .next
        CLRB
.next   STB     BARX
        BSR     column
        LDD     SWEEPS
        ADDD    #1
        STD     SWEEPS
        BRA     loop

* Inverts column B from line 16 down.
column
        PSHS    B
        LDX     #VIDEO+40*16
        ABX
.line   COM     ,X
        LEAX    40,X
        CMPX    #VIDEO+8000
        BLO     .line
        PULS    B,PC

title   FCN     "  Demo disquette : lancee par BOOT      "
