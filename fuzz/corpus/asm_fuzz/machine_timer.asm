* Programs the MC6846 timer with LATCH and control TCR (given at assembly)
* and counts its interrupts; the handler sits at $F800.
        ORG     $E800
reset   LDS     #$9F00
        CLR     $6100
        LDD     #LATCH
        STA     $E7C6           ; latch high byte first
        STB     $E7C7
        LDA     #TCR
        STA     $E7C5
        ANDCC   #$EF
idle    BRA     idle

        ORG     $F800
irq     LDA     $E7C6           ; clears the timer flag
        INC     $6100
        RTI

        ORG     $FFF8
        FDB     irq
        ORG     $FFFE
        FDB     reset
