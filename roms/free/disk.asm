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

* Reads track 0, sector 1 of drive 0 into BOOTBUF and runs it from its fifth
* byte when it starts with "BOOT". Comes back only when that fails: A =
* E_DISK with the status at DKSTAT, or E_NOBOOT.
dkboot
        JSR     DKRESET
        CLR     DKDRV
        CLR     DKTRK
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
        BNE     .plain
        LDD     BOOTBUF+2
        CMPD    #'O'*256+'T'
        BNE     .plain
        JMP     BOOTBUF+4
.plain  LDA     #E_NOBOOT
        RTS
.error  LDA     #E_DISK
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
