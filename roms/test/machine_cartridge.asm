* A 4-bank cartridge: a label, a marker $B0+n at $0100 of bank n, and code
* at $0200 that hops from bank 0 to bank 1 and back.
        ORG     $0000
        FCC     "TO7 TEST CARTRIDGE"

        ORG     $0100
        FCB     $B0
        ORG     $4100
        FCB     $B1
        ORG     $8100
        FCB     $B2
        ORG     $C100
        FCB     $B3

* Bank 0. The write at $0200 maps bank 1, which goes on at $0203.
        ORG     $0200
        STA     >$0001          ; extended: 3 bytes
        ORG     $020B
        LDA     #$B0
        STA     $6121
        RTS

* Bank 1, running at $0203: marks, then maps bank 0 again, which goes on at $020B.
        ORG     $4203
        LDA     #$B1
        STA     $6120
        STA     >$0000
