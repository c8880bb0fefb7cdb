* The text screen: 25 lines of 40 characters of 8 x 8 pixels. Each character
* cell is one byte wide and 8 pixel lines high, so a cell's form and colour
* bytes lie 40 bytes apart on their pages.

* X = video address of the cell at CURROW, CURCOL. Changes A, B.
celladdr
        LDA     CURROW
        LDB     #40
        MUL
        ASLB                    ; a text line is 8 pixel lines of 40 bytes
        ROLA
        ASLB
        ROLA
        ASLB
        ROLA
        ADDB    CURCOL
        ADCA    #VIDEO/256
        TFR     D,X
        RTS

* X = video address of the first cell of text line A. Changes A.
rowaddr
        PSHS    B
        LDB     #40
        MUL
        ASLB
        ROLA
        ASLB
        ROLA
        ASLB
        ROLA
        ADDA    #VIDEO/256
        TFR     D,X
        PULS    B,PC

* Which page $4000-$5FFF shows: the interrupt restores whatever it finds.
formpg
        PSHS    A
        LDA     PRC
        ORA     #$01
        STA     PRC
        PULS    A,PC

colpg
        PSHS    A
        LDA     PRC
        ANDA    #$FE
        STA     PRC
        PULS    A,PC

* Draws character A in the cursor's cell with the colour ATTR; characters
* outside $20-$7F show as "?".
drawch
        PSHS    D,X,Y
        SUBA    #$20
        CMPA    #$60
        BLO     .known
        LDA     #'?'-$20
.known  LDB     #8
        MUL
        ADDD    #font
        TFR     D,Y
        BSR     celladdr
        BSR     formpg
        LDB     #8
.form   LDA     ,Y+
        STA     ,X
        LEAX    40,X
        DECB
        BNE     .form
        LEAX    -320,X
        BSR     colpg
        LDA     ATTR
        LDB     #8
.colour STA     ,X
        LEAX    40,X
        DECB
        BNE     .colour
        PULS    D,X,Y,PC

* Moves the lines below SCRTOP up by one and clears the last one.
scroll
        PSHS    D,X,U
        LBSR    formpg
        BSR     .page
        LDD     #0
        BSR     .last
        LBSR    colpg
        BSR     .page
        LDA     ATTR
        TFR     A,B
        BSR     .last
        PULS    D,X,U,PC
.page   LDA     SCRTOP
        CMPA    #24
        BHS     .none
        LBSR    rowaddr
        TFR     X,U
        LEAX    320,X
.move   LDD     ,X++
        STD     ,U++
        CMPX    #VIDEO+8000
        BLO     .move
.none   RTS
.last   LDX     #VIDEO+24*320
.clear  STD     ,X++
        CMPX    #VIDEO+8000
        BLO     .clear
        RTS

* Clears the whole screen to the colour ATTR; the cursor goes home and every
* line scrolls.
cls
        PSHS    D,X
        INC     CURHOLD         ; the cursor's cell goes with the rest
        LBSR    curhide
        LBSR    formpg
        LDD     #0
        BSR     .fill
        LBSR    colpg
        LDA     ATTR
        TFR     A,B
        BSR     .fill
        CLR     CURROW
        CLR     CURCOL
        CLR     SCRTOP
        DEC     CURHOLD
        PULS    D,X,PC
.fill   LDX     #VIDEO
.store  STD     ,X++
        CMPX    #VIDEO+8000
        BLO     .store
        RTS

* Cursor to line A, column B.
locate
        STA     CURROW
        STB     CURCOL
        RTS

* Prints the text at X up to its zero byte; X is left after the zero.
puts
        PSHS    A
.next   LDA     ,X+
        BEQ     .end
        LBSR    putc
        BRA     .next
.end    PULS    A,PC

* Spaces to the end of the line, so that the line takes the colour ATTR.
padline
        PSHS    A
.space  LDA     #' '
        LBSR    putc
        TST     CURCOL
        BNE     .space
        PULS    A,PC

newline
        PSHS    A
        LDA     #$0D
        LBSR    putc
        LDA     #$0A
        LBSR    putc
        PULS    A,PC

* A new line unless the cursor is at the start of one.
freshline
        TST     CURCOL
        BEQ     .done
        BSR     newline
.done   RTS

* A as two hex digits.
phex2
        PSHS    A
        LSRA
        LSRA
        LSRA
        LSRA
        BSR     .digit
        LDA     ,S
        ANDA    #$0F
        BSR     .digit
        PULS    A,PC
.digit  ADDA    #'0'
        CMPA    #'9'
        BLS     .show
        ADDA    #'A'-'9'-1
.show   LBRA    putc

* D as "$" and four hex digits.
phex4
        PSHS    D
        LDA     #'$'
        LBSR    putc
        LDA     ,S
        BSR     phex2
        LDA     1,S
        BSR     phex2
        PULS    D,PC

* D in decimal, without leading zeros.
pdec
        PSHS    D,X,Y
        LDX     #.powers
        CLR     TEMP            ; set once a digit is shown
.power  CLR     TEMP+1
.count  CMPD    ,X
        BLO     .digit
        SUBD    ,X
        INC     TEMP+1
        BRA     .count
.digit  PSHS    D
        LDA     TEMP+1
        ORA     TEMP
        BNE     .show
        LDD     ,X
        CMPD    #1
        BNE     .skip           ; a leading zero; the units always show
.show   LDA     TEMP+1
        ADDA    #'0'
        LBSR    putc
        STA     TEMP
.skip   PULS    D
        LDY     ,X++
        CMPY    #1
        BNE     .power
        PULS    D,X,Y,PC
.powers FDB     10000,1000,100,10,1

* Prints B characters from X, each below $20 or above $7A, or "^", as a blank;
* a zero byte blanks the rest too (a cartridge label).
plabel
        PSHS    A,B
        CLR     TEMP+2
.next   LDA     ,X+
        BNE     .char
        INC     TEMP+2
.char   TST     TEMP+2
        BNE     .blank
        CMPA    #$20
        BLO     .blank
        CMPA    #$7A
        BHI     .blank
        CMPA    #'^'
        BNE     .show
.blank  LDA     #' '
.show   LBSR    putc
        DECB
        BNE     .next
        PULS    A,B,PC
