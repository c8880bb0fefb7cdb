* The 50 Hz interrupt: it scans the keyboard matrix and blinks the cursor.
* Typed keys wait in an 8-byte ring until getkey takes them.

irqentry
        JMP     [IRQPTR]

romirq
        LDA     TMSB            ; acknowledges the timer
        LDD     FRAMES
        ADDD    #1
        STD     FRAMES
        BSR     kscan
        TST     CURON
        BEQ     .done
        DEC     BLINK
        BNE     .done
        LDA     #12
        STA     BLINK
        BSR     curflip
.done   RTI

noint   RTI

* Inverts the cursor's cell on the form page.
curflip
        PSHS    D,X
        LDA     PRC
        PSHS    A
        ORA     #$01
        STA     PRC
        LBSR    celladdr
        LDB     #8
.line   LDA     ,X
        COMA
        STA     ,X
        LEAX    40,X
        DECB
        BNE     .line
        PULS    A
        STA     PRC
        COM     CURVIS
        PULS    D,X,PC

* With the interrupt masked: takes the cursor off the screen.
curhide
        TST     CURVIS
        BEQ     .done
        BSR     curflip
.done   RTS

* Reads the 8 rows and queues the key that went down since the last scan.
* Only the first key found counts; holding it does not repeat it.
kscan
        LDB     KBANK
        ANDB    #$F8            ; the data bank stays as the program chose it
        LDX     #KROWS
.row    STB     KBDROW
        LDA     KBDCOL
        STA     ,X+
        INCB
        BITB    #7
        BNE     .row
        LDX     #KROWS
        CLRB                    ; matrix position: row x 8 + bit
.find   LDA     ,X+
        COMA
        CMPB    #56
        BNE     .any
        ANDA    #$FE            ; SHIFT is no key of its own
.any    TSTA
        BNE     .bit
        ADDB    #8
        CMPB    #64
        BLO     .find
        LDA     #$FF
        STA     KLAST
        RTS
.bit    LSRA
        BCS     .found
        INCB
        BRA     .bit
.found  CMPB    KLAST
        BEQ     .held
        STB     KLAST
        LDX     #keytab
        ABX
        LDB     ,X
        BEQ     .held           ; a key that types nothing here
        CMPB    #$20
        BLO     .queue
        LDA     KROWS+7
        BITA    #$01
        BNE     .queue
        LDA     #$80            ; N set: SHIFT is down
        LBSR    kshift
.queue  LDA     KTAIL
        LDX     #KRING
        STB     A,X
        INCA
        ANDA    #7
        CMPA    KHEAD
        BEQ     .held           ; ring full: the key is lost
        STA     KTAIL
.held   RTS

* Waits for a key with the cursor blinking; A = the key. Leaves the
* interrupt unmasked.
getkey
        PSHS    B,X
        ORCC    #$10
        LDA     #1
        STA     BLINK           ; the cursor shows at the next tick
        STA     CURON
        ANDCC   #$EF
.wait   LDB     KHEAD
        CMPB    KTAIL
        BEQ     .wait
        ORCC    #$10
        CLR     CURON
        LBSR    curhide
        LDX     #KRING
        LDA     B,X
        INCB
        ANDB    #7
        STB     KHEAD
        ANDCC   #$EF
        BSR     click
        PULS    B,X,PC

* A short buzzer click, about 2 ms at 5 kHz.
click
        PSHS    D
        LDB     #12
.period LDA     #$30            ; CP2 output, level high
        STA     CRC
        BSR     .wait
        LDA     #$38            ; level low
        STA     CRC
        BSR     .wait
        DECB
        BNE     .period
        PULS    D,PC
.wait   LDA     #16
.count  DECA
        BNE     .count
        RTS

* Character of each matrix position (row x 8 + bit), 0 for none. SHIFT
* turns the figures and signs into their second character through the
* monitor's shift branch, the letters into lower case.
keytab
        FCB     'N',$08,'J','H','U','Y','7','6'        ; row 0: $08 is DELETE
        FCB     ',',0,'K','G','I','T','8','5'           ; row 1: INSERT
        FCB     ';',0,'L','F','O','R','9','4'           ; row 2: TOP
        FCB     '<',0,'M','D','P','E','0','3'           ; row 3: RIGHT
        FCB     ' ',0,'B','S',':','Z','%','2'           ; row 4: DOWN
        FCB     'X',0,'V','Q','*','A','+','1'           ; row 5: LEFT
        FCB     'W',0,'C',0,$0D,$0A,0,0                 ; row 6: UP, RAZ, RETURN, CNT
        FCB     0,0,0,0,0,0,0,0                         ; row 7: SHIFT
