* The free disk controller ROM of the TO7-70, $E000-$E7FF.
*
* The machine serves the controller's sector routines itself: it plants a
* trap at each entry below and a return (or, for the format, a branch to
* its end at $E36B) after it. Those entries sit at exactly those addresses
* here; without the machine's service each one fails with the carry set.
* Programs call them with the variables at $6048-$6050 and read the status
* at $604E, as the monitor does.

        INCLUDE hw.inc

        ORG     DKID
        FCC     "DK"            ; the monitor looks for this mark
        FCB     $10             ; version 1.0
        FCB     4               ; drives
        JMP     dkboot          ; DKBOOT

* Reads track 0, sector 1 of drive 0 into BOOTBUF and runs it as a
* subroutine with DP = $60. The machine's boot sector holds its first 127
* bytes negated and a last byte that makes all 128 sum to $55; it runs from
* its first byte once restored. A sector that starts with "BOOT", as our
* older demo disks have it, runs from its fifth byte. Carry clear once the
* boot program came back; carry set and A = E_DISK with the status at DKSTA,
* or E_NOBOOT, when nothing ran.
dkboot
        JSR     DKRESET
        CLR     DKDRV
        LDD     #0
        STD     DKTRK
        LDA     #1
        STA     DKSEC
        LDA     #$02            ; read
        STA     DKOPC
        LDD     #BOOTBUF
        STD     DKBUF
        JSR     DKREAD
        BCS     .error
        LDD     BOOTBUF
        CMPD    #'B'*256+'O'
        BNE     .sum
        LDD     BOOTBUF+2
        CMPD    #'O'*256+'T'
        BNE     .sum
        LDX     #BOOTBUF+4
        BRA     .run
.sum    LDX     #BOOTBUF
        CLRA
.add    ADDA    ,X+
        CMPX    #BOOTBUF+128
        BLO     .add
        CMPA    #$55
        BNE     .plain
        LDX     #BOOTBUF
.restore
        NEG     ,X+
        CMPX    #BOOTBUF+127
        BLO     .restore
        LDX     #BOOTBUF
.run    LDA     #$60            ; boot code reaches the disk block through the direct page
        TFR     A,DP
        JSR     ,X
        CLRA
        TFR     A,DP
        ANDCC   #$FE
        RTS
.plain  LDA     #E_NOBOOT
        ORCC    #$01
        RTS
.error  LDA     #E_DISK
        ORCC    #$01
        RTS

        ORG     DKRESET
dkreset ORCC    #$01
        RTS

        ORG     DKWRITE
dkwrite ORCC    #$01
        RTS

        ORG     DKREAD
dkread  ORCC    #$01
        RTS

        ORG     DKCHECK
dkcheck ORCC    #$01
        RTS

        ORG     $E30C
* A second drive check, as the machine serves it.
dkcheck2
        ORCC    #$01
        RTS

        ORG     DKFORMAT
dkformat
        ORCC    #$01
        BRA     fmtend

        ORG     $E36B
fmtend  RTS

* What tells this ROM from the machine's own, which starts with "DK" too:
* scripts/run renews a file holding it and never replaces one without it.
        FCC     "Controleur libre TO7-70"
