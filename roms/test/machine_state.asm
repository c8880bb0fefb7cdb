* Keeps every part of a saved state busy: the MC6846 timer interrupts and
* counts at $6100, the main loop fills the video RAM with the count, copies
* the keyboard row of the count to $6101 and sends the count to the sound
* converter.
        ORG     $E800
reset   LDS     #$9F00
        CLR     $6100
        LDD     #4999
        STA     $E7C6           ; latch high byte first
        STB     $E7C7
        LDA     #$40            ; continuous, interrupt enabled
        STA     $E7C5
        LDA     #$3F            ; extension PIA port B: six outputs
        STA     $E7CD
        LDA     #$04
        STA     $E7CF
        LDA     #$FF            ; system PIA port B: outputs, port A: inputs
        STA     $E7C9
        LDA     #$04
        STA     $E7CA
        STA     $E7CB
        ANDCC   #$EF
        LDX     #$4000
loop    LDA     $6100
        STA     ,X+
        CMPX    #$5F40
        BNE     keys
        LDX     #$4000
keys    ANDA    #$07
        STA     $E7C9           ; selects the row
        LDB     $E7C8
        STB     $6101
        STA     $E7CD           ; sound level
        BRA     loop

        ORG     $F800
irq     LDA     $E7C6           ; clears the timer flag
        INC     $6100
        RTI

        ORG     $FFF8
        FDB     irq
        ORG     $FFFE
        FDB     reset
