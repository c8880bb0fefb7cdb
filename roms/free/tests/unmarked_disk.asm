* Our disk controller ROM as the builds made it before it held its mark, for
* the test of scripts/free-roms, which still knows that file by its hash and
* renews it. Its bytes must stay as they were.

DKID    EQU     $E000
DKRESET EQU     $E12E
DKWRITE EQU     $E17D
DKREAD  EQU     $E202
DKCHECK EQU     $E23F
DKFORMAT EQU    $E347
DKOPC   EQU     $6048
DKDRV   EQU     $6049
DKTRK   EQU     $604B
DKSEC   EQU     $604C
DKBUF   EQU     $604F
BOOTBUF EQU     $6200
E_DISK  EQU     6
E_NOBOOT EQU    7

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
