* Samples the gate array's line bit ($E7E6 bit 6) and frame bit ($E7E7
* bit 7) every 25 cycles into data bank 2, then sets a marker.
        ORG     $E800
reset   LDS     #$9F00
        ORCC    #$50
        LDX     #$A000
loop    LDA     $E7E6           ; 5 cycles
        LDB     $E7E7           ; 5
        STD     ,X++            ; 8
        CMPX    #$E000          ; 4
        BNE     loop            ; 3
        LDA     #$A5
        STA     $6100
done    BRA     done

        ORG     $FFFE
        FDB     reset
