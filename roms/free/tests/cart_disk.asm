* A cartridge that sends commands through the machine's DKCOM and keeps the
* carry and DKSTA of each.

        INCLUDE ../hw.inc

RESULTS EQU     $7F00           ; carry and status of each command, then $D0

        ORG     $0000
        FCC     "CART "
        FCC     "Essai de DKCOM           "
        FDB     entry

entry   LDU     #RESULTS
        LDX     #commands
.next   LDA     ,X+
        CMPA    #$FF
        BEQ     .done
        STA     DKOPC
        LDA     ,X+
        STA     DKDRV
        LDD     ,X++
        STD     DKTRK
        LDA     ,X+
        STA     DKSEC
        LDD     ,X++
        STD     DKBUF
        LDA     #$EE            ; the status must be written
        STA     DKSTA
        PSHS    X,U
        JSR     DKCOM
        PULS    X,U
        TFR     CC,A
        ANDA    #$01
        STA     ,U+
        LDA     DKSTA
        STA     ,U+
        BRA     .next
.done   LDA     #$D0
        STA     ,U
idle    BRA     idle

* Operation, drive, track (word), sector, buffer (word).
commands
        FCB     2,0
        FDB     0
        FCB     3
        FDB     $7000
        FCB     2,0
        FDB     39
        FCB     16
        FDB     $7100
        FCB     8,0                     ; a write: not served
        FDB     0
        FCB     3
        FDB     $7200
        FCB     2,1                     ; drive 1 holds no disk
        FDB     0
        FCB     1
        FDB     $7200
        FCB     $FF
