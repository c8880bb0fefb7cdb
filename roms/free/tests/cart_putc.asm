* A cartridge that prints through the machine's PUTC: characters, control
* codes and escape sequences, each sent in B with the other registers and
* the carry set to values that PUTC must give back.

        INCLUDE ../hw.inc

BROKEN  EQU     $7F00           ; calls after which a register had changed
SEENPRC EQU     $7F01           ; port C once the text is out: the border
DONE    EQU     $7F02           ; $C3 once the text is out
SENT    EQU     $7F03
TEXTAT  EQU     $7F04           ; word

        ORG     $0000
        FCC     "CART "
        FCC     "Essai de PUTC            "
        FDB     entry

entry   CLR     BROKEN
        LDX     #text
.next   STX     TEXTAT
        LDB     ,X
        BSR     send
        LDX     TEXTAT
        LEAX    1,X
        CMPX    #textend
        BLO     .next
        LDA     PRC
        STA     SEENPRC
        LDA     #$C3
        STA     DONE
idle    BRA     idle

send    STB     SENT
        LDA     #$A5
        LDX     #$1357
        LDY     #$2468
        LDU     #$369C
        ORCC    #$01
        JSR     PUTC
        BCC     .broken
        CMPA    #$A5
        BNE     .broken
        CMPB    SENT
        BNE     .broken
        CMPX    #$1357
        BNE     .broken
        CMPY    #$2468
        BNE     .broken
        CMPU    #$369C
        BNE     .broken
        RTS
.broken INC     BROKEN
        RTS

text    FCB     $0C                     ; clear, home
        FCB     $1B,INK+7,$1B,PAPER+1   ; white on red
        FCC     "ROUGE"
        FCB     $1F,$40+5,$40+10        ; row 5, column 10
        FCB     $1B,INK+2,$1B,PAPER+5   ; green on magenta
        FCC     "ICI"
        FCB     $1B,BORDER+6            ; cyan border
        FCB     $1B,$20,INK+1           ; the whole screen's ink: dropped
        FCB     $1B,$72                 ; double height: dropped
        FCB     $1F,$21,$30             ; a scroll window: dropped
        FCB     $16,$41,$65             ; an accented letter: dropped
        FCB     $0E,$0F,$1C,$1D,$11,$14,$00,$07
        FCB     $0D,$0A                 ; row 6
        FCC     "ABCDEF"
        FCB     $08,$08,$18             ; back over EF, erased to the end of the line
        FCB     $0B                     ; up to row 5, column 4
        FCC     "X"
        FCB     $09
        FCC     "Y"
textend
