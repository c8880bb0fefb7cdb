* A program for the debugger's sessions: the timer's interrupt 50 times a
* second, calls two deep, a total in RAM, the picture and the buzzer changing.
CRC     equ     $E7C1
ticks   equ     $6100
total   equ     $6101

        org     $E800
reset   lds     #$9F00
        clr     ticks
        clr     total
        ldd     #19999
        sta     $E7C6           ; latch high byte first
        stb     $E7C7
        lda     #64             ; the timer's interrupt on
        sta     $E7C5
        andcc   #$EF
        ldx     #$4000
main    lda     #3
        jsr     addup
after   sta     total
        sta     ,x+
        cmpx    #$5F40
        bne     keep
        ldx     #$4000
keep    bsr     twice
        bra     main

addup   adda    #2
        bsr     inner
        rts
inner   inca
        rts
twice   lsla
        rts

irq     lda     $E7C6           ; clears the timer flag
        inc     ticks
        lda     ticks
        anda    #$08
        ora     #$30            ; the buzzer follows bit 3 of the count
        sta     CRC
        rti

        org     $FFF8
        fdb     irq
        org     $FFFE
        fdb     reset
