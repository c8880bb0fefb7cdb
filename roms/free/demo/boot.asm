* Boot sector of the demo disk: loads sectors 2 to 16 of track 0 at $8000
* and runs them.

        INCLUDE ../hw.inc

PROGRAM EQU     $8000

        ORG     BOOTBUF
        FCC     "BOOT"
        CLR     DKDRV
        CLR     DKTRK
        LDA     #2
        STA     DKSEC
        LDD     #PROGRAM
        STD     DKBUF
.next   JSR     DKREAD
        BCS     .fail
        INC     DKBUF           ; the next 256 bytes
        INC     DKSEC
        LDA     DKSEC
        CMPA    #17
        BLO     .next
        JMP     PROGRAM
.fail   LDX     #.msg
        JSR     MPUTS
        JMP     MPROMPT
.msg    FCC     "Lecture impossible"
        FCB     $0D,0
