* The 50 Hz interrupt: it scans the keyboard matrix and blinks the cursor, or
* hands the timer to a program's hook. Typed keys wait in an 8-byte ring
* until getkey takes them.

irqentry
        JMP     [IRQPTR]

romirq
        LDA     STATUS
        BITA    #TIMEHOOK
        BEQ     .own
        JMP     [TIMEPT]        ; the hook acknowledges the timer and returns by RTI
.own    LDA     TMSB            ; acknowledges the timer
        LDD     FRAMES
        ADDD    #1
        STD     FRAMES
        LBSR    kscan
        TST     CURHOLD
        BNE     .done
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

* With the interrupt masked or held off by CURHOLD: takes the cursor off the
* screen.
curhide
        TST     CURVIS
        BEQ     .done
        BSR     curflip
.done   RTS

* Reads the 8 rows into KROWS; B = the matrix position (row x 8 + bit) of the
* first key down, $FF for none. With the interrupt masked, outside it.
kmatrix
        PSHS    A,X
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
        CLRB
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
        LDB     #$FF
        PULS    A,X,PC
.bit    LSRA
        BCS     .found
        INCB
        BRA     .bit
.found  PULS    A,X,PC

* B = the character of matrix position B, with SHIFT as KROWS last saw it;
* 0 for a key that types nothing here.
kchar
        PSHS    A,X
        LDX     #keytab
        ABX
        LDB     ,X
        BEQ     .done
        CMPB    #$20
        BLO     .done
        LDA     KROWS+7
        BITA    #$01
        BNE     .done
        LDA     #$80            ; N set: SHIFT is down
        LBSR    kshift
.done   TSTB
        PULS    A,X,PC

* Queues the key that went down since the last scan. Only the first key
* found counts; holding it does not repeat it.
kscan
        BSR     kmatrix
        CMPB    KLAST
        BEQ     .held
        STB     KLAST
        CMPB    #$FF
        BEQ     .held
        BSR     kchar
        BEQ     .held
        LDA     KTAIL
        LDX     #KRING
        STB     A,X
        INCA
        ANDA    #7
        CMPA    KHEAD
        BEQ     .held           ; ring full: the key is lost
        STA     KTAIL
.held   RTS

* Waits for a key with the cursor blinking; A = the key. Leaves the
* interrupt unmasked and the cursor as it was.
getkey
        PSHS    B,X
        LDB     CURON
        PSHS    B
        ORCC    #$10
        LDA     #1
        STA     BLINK           ; the cursor shows at the next tick
        STA     CURON
        ANDCC   #$EF
.wait   LDB     KHEAD
        CMPB    KTAIL
        BEQ     .wait
        ORCC    #$10
        PULS    A
        STA     CURON
        BNE     .take
        LBSR    curhide
.take   LDX     #KRING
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
        LDD     #16*256+12
        BSR     tone
        PULS    D,PC

* B periods of a buzzer tone, each two halves of about 5 x A + 20 cycles.
tone
        PSHS    D
.period LDA     #$30            ; CP2 output, level high
        STA     CRC
        BSR     .wait
        LDA     #$38            ; level low
        STA     CRC
        BSR     .wait
        DECB
        BNE     .period
        PULS    D,PC
.wait   LDA     2,S             ; the A given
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
