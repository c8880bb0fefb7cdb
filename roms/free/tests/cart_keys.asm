* A cartridge that asks RSCO and KBIN once, then polls KTST and GETC without
* end and counts the calls of both in each frame: neither may wait.

        INCLUDE ../hw.inc

HELD    EQU     $7F00           ; 1 when KTST last gave the carry
CHAR    EQU     $7F01           ; what GETC last gave
CALLS   EQU     $7F02           ; word: pairs of calls in the last whole frame
COUNT   EQU     $7F04           ; word
PRINTER EQU     $7F06           ; RSCO's carry: 1, no printer
RAW     EQU     $7F07           ; KBIN's B: 0, no key

        ORG     $0000
        FCC     "CART "
        FCC     "Essai de GETC et KTST    "
        FDB     entry

entry   ANDCC   #$FE
        JSR     RSCO
        LDA     #0
        ROLA
        STA     PRINTER
        LDB     #$77
        JSR     KBIN
        STB     RAW
frame   LDD     #0
        STD     COUNT
.shown  BSR     both
        LDA     BEAM
        BMI     .shown
.blank  BSR     both
        LDA     BEAM
        BPL     .blank
        LDD     COUNT
        STD     CALLS
        BRA     frame

both    JSR     KTST
        LDA     #0
        ROLA
        STA     HELD
        JSR     GETC
        STB     CHAR
        LDD     COUNT
        ADDD    #1
        STD     COUNT
        RTS
