* Boot sector of the demo disk: loads sectors 2 to 16 of track 0 at $8000
* through the machine's disk command and runs them. to7-mksap stores it in
* the machine's boot form; the monitor restores it and calls it with
* DP = $60, so the disk block is reached through the direct page.

        INCLUDE ../hw.inc

PROGRAM EQU     $8000

        ORG     BOOTBUF
        SETDP   $60
        LDA     #2              ; read
        STA     DKOPC
        CLR     DKDRV
        LDD     #0
        STD     DKTRK
        LDA     #2
        STA     DKSEC
        LDD     #PROGRAM
        STD     DKBUF
.next   JSR     DKCOM
        BCS     .fail
        INC     DKBUF           ; the next 256 bytes
        INC     DKSEC
        LDA     DKSEC
        CMPA    #17
        BLO     .next
        JMP     PROGRAM
.fail   LDX     #.msg
        JMP     MPUTS           ; and back to the command line
.msg    FCC     "Lecture impossible"
        FCB     $0D,$0A,0
