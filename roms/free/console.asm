* PUTC, the machine's character output. A byte from $20 up is drawn at the
* cursor in the colour ATTR and the cursor moves on; the control codes below
* $20 and the escape sequences move the cursor, set the colours or clear the
* screen. A code or a sequence that is not served is taken whole, its
* argument bytes with it, and dropped: a program never sees its control bytes
* drawn as characters.

SEQESC  EQU     $1B             ; after $1B: the code byte
SEQROW  EQU     $1F             ; after $1F: the row byte
SEQCOL  EQU     $1E             ; after $1F and the row: the column byte

* The entry for programs: B = the byte; every register kept.
mputc
        PSHS    CC,A
        TFR     B,A
        BSR     putc
        PULS    CC,A,PC

* Prints or acts on byte A; keeps every register but CC, and the page seen
* at $4000.
putc
        PSHS    D,X,Y,U
        INC     CURHOLD         ; the interrupt keeps off the cursor
        LBSR    curhide         ; whose cell may change
        LDB     PRC
        PSHS    B
        TST     PUTSKIP
        BNE     .drop
        LDB     PUTSEQ
        BNE     .seq
        CMPA    #$20
        BLO     .control
        LBSR    drawch
        LBSR    ctlright
        BRA     .done
.control
        LDX     #controls
        ASLA
        JSR     [A,X]
        BRA     .done
.drop   DEC     PUTSKIP
        BRA     .done
.seq    CLR     PUTSEQ
        CMPB    #SEQESC
        BNE     .row
        LBSR    escape
        BRA     .done
.row    CMPB    #SEQROW
        BNE     .column
        STA     PUTARG
        LDB     #SEQCOL
        STB     PUTSEQ
        BRA     .done
.column LDB     PUTARG
        LBSR    moveto
.done   PULS    B
        ANDB    #$01
        LDA     PRC
        ANDA    #$FE
        PSHS    B
        ORA     ,S+
        STA     PRC
        DEC     CURHOLD
        PULS    D,X,Y,U,PC

* The handler of each control code, $00-$1F.
controls
        FDB     ctlnone,ctlnone,ctlnone,ctlnone,ctlnone,ctlnone,ctlnone,ctlbell
        FDB     ctlleft,ctlright,ctldown,ctlup,cls,ctlcr,ctlnone,ctlnone
        FDB     ctlnone,ctlshow,ctlnone,ctlnone,ctlhide,ctlnone,ctlaccent,ctlnone
        FDB     ctlerase,ctlnone,ctlnone,ctlesc,ctlnone,ctlnone,ctlnone,ctlus

* $0E and $0F (the semi-graphic characters), $1C and $1D (insert, delete)
* are not served.
ctlnone RTS

* A short beep, about 60 ms at 1 kHz.
ctlbell LDD     #100*256+60
        LBRA    tone

* Left, up to the end of the line above from the start of a line.
ctlleft LDA     CURCOL
        BEQ     .above
        DEC     CURCOL
        RTS
.above  LDA     CURROW
        BEQ     .done
        DEC     CURROW
        LDA     #39
        STA     CURCOL
.done   RTS

* Right, on to the next line from the last column.
ctlright
        INC     CURCOL
        LDA     CURCOL
        CMPA    #40
        BHS     .wrap
        RTS
.wrap   CLR     CURCOL
*       (falls through)

* Down; the lines from SCRTOP scroll at the bottom.
ctldown LDA     CURROW
        INCA
        CMPA    #25
        BLO     .row
        LBSR    scroll
        LDA     #24
.row    STA     CURROW
        RTS

ctlup   LDA     CURROW
        BEQ     .done
        DEC     CURROW
.done   RTS

ctlcr   CLR     CURCOL
        RTS

ctlshow LDA     #1
        STA     BLINK           ; the cursor shows at the next tick
        STA     CURON
        RTS

ctlhide CLR     CURON
        RTS

* $16 and two bytes: an accented letter, not served.
ctlaccent
        LDA     #2
        STA     PUTSKIP
        RTS

* Blanks from the cursor to the end of its line; the cursor stays.
ctlerase
        LDA     CURCOL
        PSHS    A
.blank  LDA     #' '
        LBSR    drawch
        INC     CURCOL
        LDA     CURCOL
        CMPA    #40
        BLO     .blank
        PULS    A
        STA     CURCOL
        RTS

ctlesc  LDA     #SEQESC
        STA     PUTSEQ
        RTS

ctlus   LDA     #SEQROW
        STA     PUTSEQ
        RTS

* $1B then A: $40-$47 the foreground, $50-$57 the background, $60-$67 the
* border in colour 0-7; $20 and one more byte (the whole screen's colours)
* and every other code are dropped.
escape
        TFR     A,B
        ANDA    #7
        ANDB    #$F8
        CMPB    #INK
        BEQ     .ink
        CMPB    #PAPER
        BEQ     .paper
        CMPB    #BORDER
        BEQ     .border
        CMPB    #$20
        BNE     .done
        TSTA
        BNE     .done
        INC     PUTSKIP
.done   RTS
.ink    ASLA
        ASLA
        ASLA
        PSHS    A
        LDA     ATTR
        ANDA    #$87
        ORA     #$40            ; bit 6 set: not the half-tone
        ORA     ,S+
        STA     ATTR
        RTS
.paper  PSHS    A
        LDA     ATTR
        ANDA    #$78
        ORA     #$80            ; bit 7 set: not the half-tone
        ORA     ,S+
        STA     ATTR
        RTS
.border ASLA
        ASLA
        ASLA
        ASLA
        PSHS    A
        LDA     PRC
        ANDA    #$8B
        ORA     #$04            ; bit 2 set: not the half-tone
        ORA     ,S+
        STA     PRC
        RTS

* $1F, B, A: the cursor to row B and column A, each $40 + the value. A row
* byte below $40 sets a scroll window, which is not served.
moveto
        SUBB    #$40
        BLO     .done
        CMPB    #24
        BLS     .column
        LDB     #24
.column SUBA    #$40
        BHS     .high
        CLRA
.high   CMPA    #39
        BLS     .set
        LDA     #39
.set    STB     CURROW
        STA     CURCOL
.done   RTS
