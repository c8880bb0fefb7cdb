* The cassette demo: colour bands that move, a ball that joystick 0 steers
* and its fire button recolours, and a tune through the 6-bit converter.
* Loaded at $8000 by LOADM"CASS:",,R.

        INCLUDE ../hw.inc

* What the demo does, where a test can see it.
MARK    EQU     $9F00
RUNNING EQU     MARK            ; $5A once the demo is set up
BALLX   EQU     MARK+1          ; the ball's column, 0-39
BALLY   EQU     MARK+2          ; its top line, BALLTOP-192
FIRES   EQU     MARK+3          ; presses of the fire button
TICKS   EQU     MARK+4          ; word: frames shown
COLOUR  EQU     MARK+6          ; the ball's colour, 1-7
OLDX    EQU     MARK+7
OLDY    EQU     MARK+8
FIREWAS EQU     MARK+9
NOTE    EQU     MARK+10
NOTELEFT EQU    MARK+11
VOLUME  EQU     MARK+12
LEVEL   EQU     MARK+13
LINE    EQU     MARK+14
PHASE   EQU     MARK+15

BANDS   EQU     96              ; lines of moving bands at the top
BALLTOP EQU     104             ; the ball's field: lines 104-199

        ORG     $8000
start
        ORCC    #$50
        LDS     #MARK
        LDA     #$C0+7*8        ; white on black
        STA     ATTR
        JSR     MCLS
        BSR     formpage
        LDX     #VIDEO
        LDA     #$F0            ; half of each cell in each band colour
.form   STA     ,X+
        CMPX    #VIDEO+BANDS*40
        BLO     .form
        LDA     #$C0+3*8+4      ; yellow on blue
        STA     ATTR
        LDD     #$0C00
        JSR     MLOCATE
        LDX     #title
        JSR     MPUTS
        LDA     #3
        STA     COLOUR
        LBSR    paint
        LDA     #20
        STA     BALLX
        STA     OLDX
        LDA     #150
        STA     BALLY
        STA     OLDY
        LBSR    drawball
        CLR     FIRES
        CLR     TICKS
        CLR     TICKS+1
        LDA     #$40            ; released
        STA     FIREWAS
        CLR     NOTE
        LDA     #1
        STA     NOTELEFT
        CLR     LEVEL
        CLR     VOLUME
        LDX     #sound
        STX     IRQPTR
        LDA     #$5A
        STA     RUNNING
        ANDCC   #$EF
loop    BSR     vsync
        LBSR    music
        BSR     bands
        LBSR    joystick
        LDD     TICKS
        ADDD    #1
        STD     TICKS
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

* Waits for the end of the displayed lines.
vsync   LDA     BEAM
        BPL     vsync
.shown  LDA     BEAM
        BMI     .shown
        RTS

* The bands move up one line in four every other frame.
bands
        BSR     colpage
        LDA     TICKS+1
        LSRA
        STA     PHASE
        LDU     #VIDEO+40       ; each line is stored from its end down
        CLR     LINE
.line   LDA     LINE
        LSRA
        LSRA
        ADDA    PHASE
        ANDA    #7
        LDX     #bandcol
        LDA     A,X
        TFR     A,B
        TFR     D,X
        TFR     D,Y
        PSHU    D,X,Y
        PSHU    D,X,Y
        PSHU    D,X,Y
        PSHU    D,X,Y
        PSHU    D,X,Y
        PSHU    D,X,Y
        PSHU    D,X
        LEAU    80,U
        INC     LINE
        LDA     LINE
        CMPA    #BANDS
        BLO     .line
        RTS
* Colour bytes of the bands: a colour and the one three steps further.
bandcol FCB     $C0+0*8+3,$C0+1*8+4,$C0+2*8+5,$C0+3*8+6
        FCB     $C0+4*8+7,$C0+5*8+0,$C0+6*8+1,$C0+7*8+2

* The ball's field in the ball's colour on black.
paint
        BSR     colpage
        LDA     COLOUR
        ASLA
        ASLA
        ASLA
        ORA     #$C0
        TFR     A,B
        TFR     D,X
        TFR     D,Y
        LDU     #VIDEO+8000
.store  PSHU    D,X,Y
        CMPU    #VIDEO+BALLTOP*40
        BHI     .store
        RTS

* X = video address of line A, column B.
balladdr
        PSHS    B
        LDB     #40
        MUL
        ADDB    ,S+
        ADCA    #VIDEO/256
        TFR     D,X
        RTS

drawball
        LDA     BALLY
        LDB     BALLX
        BSR     balladdr
        LBSR    formpage
        LDY     #ball
        LDB     #8
.line   LDA     ,Y+
        STA     ,X
        LEAX    40,X
        DECB
        BNE     .line
        RTS

eraseball
        LDA     OLDY
        LDB     OLDX
        BSR     balladdr
        LBSR    formpage
        LDB     #8
.line   CLR     ,X
        LEAX    40,X
        DECB
        BNE     .line
        RTS

ball    FCB     $3C,$7E,$FF,$FF,$FF,$FF,$7E,$3C

* Joystick 0: a direction line reads 0 while held. The ball goes a column
* every other frame and two lines every frame.
joystick
        LDA     JOYDIR
        LDB     TICKS+1
        BITB    #1
        BNE     .vert
        BITA    #$04
        BNE     .right
        TST     BALLX
        BEQ     .right
        DEC     BALLX
.right  BITA    #$08
        BNE     .vert
        LDB     BALLX
        CMPB    #39
        BHS     .vert
        INC     BALLX
.vert   BITA    #$01
        BNE     .down
        LDB     BALLY
        CMPB    #BALLTOP+2
        BLO     .down
        DEC     BALLY
        DEC     BALLY
.down   BITA    #$02
        BNE     .fire
        LDB     BALLY
        CMPB    #192
        BHS     .fire
        INC     BALLY
        INC     BALLY
.fire   LDA     SOUND           ; bit 6: fire button of joystick 0
        ANDA    #$40
        CMPA    FIREWAS
        BEQ     .moved
        STA     FIREWAS
        TSTA
        BNE     .moved
        INC     FIRES
        LDA     COLOUR
        INCA
        ANDA    #7
        BNE     .colour
        INCA                    ; never black on black
.colour STA     COLOUR
        LBSR    paint
.moved  LDA     BALLX
        CMPA    OLDX
        BNE     .redraw
        LDA     BALLY
        CMPA    OLDY
        BEQ     .done
.redraw LBSR    eraseball
        LDA     BALLX
        STA     OLDX
        LDA     BALLY
        STA     OLDY
        LBSR    drawball
.done   RTS

* The tune: each note sets the timer to half its period; the interrupt
* turns the converter's level over at each time-out. Notes fade as they last.
music
        DEC     NOTELEFT
        BNE     .fade
        LDX     #tune
        LDB     NOTE
        ASLB
        ASLB
        ABX
        LDD     ,X
        BNE     .play
        CLR     NOTE            ; from the top again
        LDX     #tune
        LDD     ,X
.play   STA     TMSB
        STB     TLSB            ; restarts the count from the new latch
        LDA     2,X
        STA     NOTELEFT
        LDA     #$3F
        STA     VOLUME
        INC     NOTE
        RTS
.fade   LDA     VOLUME
        CMPA    #$0C
        BLS     .done
        SUBA    #2
        STA     VOLUME
.done   RTS

sound
        LDA     TMSB            ; acknowledges the timer
        LDA     LEVEL
        BEQ     .high
        CLRA
        BRA     .out
.high   LDA     VOLUME
.out    STA     LEVEL
        STA     SOUND
        RTI

* Half periods in cycles at 1 MHz, and frames held.
C4      EQU     1911
E4      EQU     1517
F4      EQU     1432
G4      EQU     1276
A4      EQU     1136
B4      EQU     1012
C5      EQU     956
D5      EQU     851
E5      EQU     758
F5      EQU     716
G5      EQU     638
tune    FDB     C5,$0A00,E5,$0A00,G5,$0A00,E5,$0A00
        FDB     A4,$0A00,C5,$0A00,E5,$0A00,C5,$0A00
        FDB     F4,$0A00,A4,$0A00,C5,$0A00,F5,$0A00
        FDB     G4,$0A00,B4,$0A00,D5,$0A00,G5,$1400
        FDB     0

title   FCN     "  Demo cassette : manette 0 et bouton   "
