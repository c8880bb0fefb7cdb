* Spins with interrupts masked, so tests can advance the clock at will.
        ORG     $E800
reset   ORCC    #$50
idle    BRA     idle

        ORG     $FFFE
        FDB     reset
