* The start-up, the title screen and the return from a program.

reset
        ORCC    #$50
        LDS     #STACK
        BSR     hwinit
        LDA     #$04            ; colour page, black border
        STA     PRC
        LBSR    title
        TST     CARTGO
        BEQ     .prompt
        LDX     #m_cartgo
        LBSR    puts
        LBSR    newline
* The cartridge runs as a subroutine with the interrupt on, as the
* machine's BASIC starts a program: its RTS comes back to the command line.
        ANDCC   #$EF
        JSR     [CARTENTRY]
        BRA     toprompt
.prompt LBRA    cmdloop

* Back to the command line from a program: the devices are set up again,
* with the timer at its own period and the timer hook off; the screen and its
* border stay as the program left them.
toprompt
        ORCC    #$50
        LDS     #STACK
        CLRA
        TFR     A,DP
        BSR     hwinit
        LDA     #SCREEN
        STA     ATTR
        LBRA    cmdloop

* The PIAs, port C, the buzzer and the 50 Hz timer interrupt; the interrupt
* stays masked.
hwinit
        LDX     #romirq
        STX     IRQPTR
        LDA     STATUS
        ANDA    #$FF-TIMEHOOK
        STA     STATUS
        CLR     PUTSEQ
        CLR     PUTSKIP
        CLR     CURHOLD
        LDA     #$F0            ; data bank 2
        STA     KBANK
        CLR     KHEAD
        CLR     KTAIL
        CLR     CURON
        CLR     CURVIS
        LDA     #$FF
        STA     KLAST
        CLR     KBDCRA          ; system PIA: port A reads the rows
        CLR     KBDCOL
        LDA     #$04
        STA     KBDCRA
        CLR     KBDCRB          ; port B selects the row and the data bank
        LDA     #$FF
        STA     KBDROW
        LDA     #$04
        STA     KBDCRB
        LDA     #$F0
        STA     KBDROW
        CLR     JOYCRA          ; extension PIA: port A reads the joysticks
        CLR     JOYDIR
        LDA     #$04
        STA     JOYCRA
        CLR     JOYCRB          ; port B: the converter on bits 0-5, fire buttons in
        LDA     #$3F
        STA     SOUND
        LDA     #$04
        STA     JOYCRB
        CLR     SOUND
        LDA     #$7D
        STA     DDRC
        LDA     PRC             ; colour page, the border kept
        ANDA    #$70
        ORA     #$04
        STA     PRC
        LDA     #$38            ; buzzer line an output, resting low
        STA     CRC
        LDA     #$01            ; timer held
        STA     TCR
        LDD     #19999          ; 20000 cycles: 50 Hz at 1 MHz
        STA     TMSB
        STB     TLSB
        LDA     #$40            ; continuous, interrupt on
        STA     TCR
        RTS

* The title screen and what the machine has; the command lines start below it.
title
        LDA     #SCREEN
        STA     ATTR
        LBSR    cls
        LDD     #$0100
        LBSR    locate
        LDA     #$C0+3*8+1      ; yellow on red
        STA     ATTR
        LDX     #m_title
        LBSR    puts
        LBSR    padline
        CLRA
        BSR     rainbow
        LDA     #2
        BSR     rainbow
        LDA     #$C0+6*8+4      ; cyan on blue
        STA     ATTR
        LDD     #$0400
        LBSR    locate
        LDX     #m_memory
        LBSR    puts
        BSR     ramprobe
        LDD     RAMKB
        LBSR    pdec
        LDX     #m_kb
        LBSR    puts
        LBSR    newline
        LBSR    cartinfo
        LBSR    newline
        LBSR    diskinfo
        LBSR    newline
        LBSR    newline
        LDA     #$C0+3*8+4      ; yellow on blue
        STA     ATTR
        LDX     #m_hint
        LBSR    puts
        LDA     #SCREEN
        STA     ATTR
        LDD     #$0A00
        LBSR    locate
        LDA     #10
        STA     SCRTOP
        RTS

* Text line A in bands of colour, four cells each.
rainbow
        LBSR    rowaddr
        LBSR    colpg
        CLRB
.cell   TFR     B,A
        LSRA
        LSRA
        ANDA    #7
        ORA     #$C0+7*8        ; the band colour is the background
        PSHS    B,X
        LDB     #8
.line   STA     ,X
        LEAX    40,X
        DECB
        BNE     .line
        PULS    B,X
        LEAX    1,X
        INCB
        CMPB    #40
        BLO     .cell
        RTS

* RAMKB = the video and system RAM and each data bank that keeps a byte of
* its own at $A000. What the banks held is put back.
ramprobe
        LDX     #banks
        LDU     #K7BUF
        CLRB
.mark   LDA     B,X
        STA     KBDROW
        LDA     $A000
        STA     B,U
        TFR     B,A
        ADDA    #$A5
        STA     $A000
        INCB
        CMPB    #6
        BLO     .mark
        CLR     TEMP
        CLRB
.check  LDA     B,X
        STA     KBDROW
        TFR     B,A
        ADDA    #$A5
        CMPA    $A000
        BNE     .restore
        INC     TEMP
.restore
        LDA     B,U
        STA     $A000
        INCB
        CMPB    #6
        BLO     .check
        LDA     KBANK
        STA     KBDROW
        LDA     TEMP
        LDB     #16
        MUL
        ADDD    #32
        STD     RAMKB
        RTS
* Port B values of data banks 2 to 7.
banks   FCB     $F0,$E8,$18,$98,$58,$D8

* The cartridge's label: the free header's, or the 25 characters after the
* first blank of the cartridge's first bank.
CARTENTRY EQU   $001E
cartinfo
        CLR     CARTGO
        LDX     #m_cart
        LBSR    puts
        LDX     #0
        LDU     #cartmark
.mark   LDA     ,U+
        BEQ     .free
        CMPA    ,X+
        BEQ     .mark
        LDX     #0
.blank  LDA     ,X+
        CMPA    #' '
        BEQ     .label
        CMPX    #$4000
        BLO     .blank
        LDX     #m_none
        LBRA    puts
.free   INC     CARTGO
.label  LDB     #25
        LBRA    plabel
cartmark FCN    "CART "

* The disk controller ROM and the drives that hold a disk.
diskinfo
        CLR     HASDK
        LDX     #m_disk
        LBSR    puts
        LDD     DKID
        CMPD    #'D'*256+'K'
        BEQ     .rom
        LDX     #m_nodk
        LBRA    puts
.rom    INC     HASDK
        LDX     #m_dkrom
        LBSR    puts
        LDA     DKID+2
        LSRA
        LSRA
        LSRA
        LSRA
        ADDA    #'0'
        LBSR    putc
        LDA     #'.'
        LBSR    putc
        LDA     DKID+2
        ANDA    #$0F
        ADDA    #'0'
        LBSR    putc
        LDX     #m_drives
        LBSR    puts
        CLR     TEMP+3          ; drives found
        CLR     DKDRV
.drive  JSR     DKCHECK
        BCS     .next
        INC     TEMP+3
        LDA     #' '
        LBSR    putc
        LDA     DKDRV
        ADDA    #'0'
        LBSR    putc
.next   INC     DKDRV
        LDA     DKDRV
        CMPA    #4
        BLO     .drive
        CLR     DKDRV
        TST     TEMP+3
        BNE     .done
        LDX     #m_nodisk
        LBSR    puts
.done   RTS
