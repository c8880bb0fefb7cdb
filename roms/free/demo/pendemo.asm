* The light-pen demo: eight colours along the top, and a canvas below them
* that the pen draws on while it is pressed (on a desktop the pen is the
* mouse and its left button). Pressing a colour picks it; black rubs out.
* Loaded at $8000 by LOADM"CASS:",,R.

        INCLUDE ../hw.inc

PEN_UP  EQU     $02             ; PRC bit: set while the pen's button is up
PALTOP  EQU     8               ; the palette: lines 8-15
CANVAS  EQU     16              ; the canvas: lines 16-199
SWATCH  EQU     5               ; bytes (40 pixels) of each colour
LASTX   EQU     319
LASTY   EQU     199

* What the demo does, where a test can see it.
MARK    EQU     $9F00
RUNNING EQU     MARK            ; $5A once the demo is set up
PENCOL  EQU     MARK+1          ; the colour drawn, 0-7
DOTS    EQU     MARK+2          ; word: dots drawn
PX      EQU     MARK+4          ; word: the pen's column
PY      EQU     MARK+6          ; word: its line
ADDR    EQU     MARK+8          ; word: the line being drawn on
BIT     EQU     MARK+10         ; the pixel's bit in its byte
PICK    EQU     MARK+11

        ORG     $8000
start
        ORCC    #$50
        LDS     #MARK
        LDA     #$C0+7*8        ; white on black
        STA     ATTR
        JSR     MCLS
        LDD     #$0000
        JSR     MLOCATE
        LDX     #title
        JSR     MPUTS
        BSR     palette
        LDA     #7
        STA     PENCOL
        LBSR    showcol
        CLR     DOTS
        CLR     DOTS+1
        LDA     #$5A
        STA     RUNNING
loop    JSR     LPEN
        BCS     loop            ; no position
        LDA     PRC
        BITA    #PEN_UP
        BNE     loop            ; the pen is up
        STX     PX
        STY     PY
        CMPY    #CANVAS
        BHS     .draw
        CMPY    #PALTOP
        BLO     loop
        LBSR    pick
        BRA     loop
.draw   LBSR    brush
        BRA     loop

formpage
        LDA     PRC
        ORA     #$01
        STA     PRC
        RTS

colpage
        LDA     PRC
        ANDA    #$FE
        STA     PRC
        RTS

* Each colour as the background of its swatch, all eight lines.
palette
        BSR     colpage
        LDX     #VIDEO+PALTOP*40
.line   CLRA
.colour LDB     #SWATCH
.byte   PSHS    A
        ORA     #$C0+7*8
        STA     ,X+
        PULS    A
        DECB
        BNE     .byte
        INCA
        CMPA    #8
        BNE     .colour
        CMPX    #VIDEO+CANVAS*40
        BNE     .line
        RTS

* The colour in use, a square at the end of the title line on white.
showcol
        BSR     colpage
        LDA     PENCOL
        ASLA
        ASLA
        ASLA
        ORA     #$C0+7
        LDX     #VIDEO+39
        LDB     #8
.colour STA     ,X
        LEAX    40,X
        DECB
        BNE     .colour
        BSR     formpage
        LDX     #VIDEO+39
        CLR     ,X
        LDA     #$7E
        LDB     #6
.form   LEAX    40,X
        STA     ,X
        DECB
        BNE     .form
        CLR     40,X
        LBRA    colpage

* The swatch under the pen: its column divided by 40.
pick
        CLR     PICK
        LDD     PX
.div    SUBD    #SWATCH*8
        BLO     .got
        INC     PICK
        BRA     .div
.got    LDA     PICK
        CMPA    #8
        BHS     .done
        STA     PENCOL
        BSR     showcol
.done   RTS

* Two pixels by two at the pen, those that are on the screen.
brush
        LDX     PX
        LDY     PY
        BSR     plot
        CMPX    #LASTX
        BHS     .down
        LEAX    1,X
        BSR     plot
        LEAX    -1,X
.down   CMPY    #LASTY
        BHS     .done
        LEAY    1,Y
        BSR     plot
        CMPX    #LASTX
        BHS     .done
        LEAX    1,X
        BSR     plot
.done   RTS

* The pixel at column X, line Y in the colour in use; black clears it.
plot
        PSHS    X,Y
        TFR     Y,D             ; the line is below 256: all in B
        LDA     #40
        MUL
        ADDD    #VIDEO
        STD     ADDR
        TFR     X,D
        ANDB    #7
        LDX     #bits
        LDA     B,X
        STA     BIT
        LDD     ,S              ; the column
        LSRA
        RORB
        LSRA
        RORB
        LSRA
        RORB
        ADDD    ADDR
        TFR     D,X
        LBSR    formpage
        LDA     PENCOL
        BEQ     .rub
        LDA     BIT
        ORA     ,X
        STA     ,X
        LBSR    colpage
        LDA     PENCOL
        ASLA
        ASLA
        ASLA
        ORA     #$C0
        STA     ,X
        BRA     .count
.rub    LDA     BIT
        COMA
        ANDA    ,X
        STA     ,X
        LBSR    colpage
.count  LDD     DOTS
        ADDD    #1
        STD     DOTS
        PULS    X,Y,PC

bits    FCB     $80,$40,$20,$10,$08,$04,$02,$01

title   FCN     "Crayon optique: une couleur et dessiner"
