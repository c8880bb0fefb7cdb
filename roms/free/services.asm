* The machine's entries for the keyboard and the disk, beside PUTC
* (console.asm): programs for the machine call them through $E800's table.

* GETC: B = the character of the key held now, 0 for none; Z set for none.
* Never waits.
getc
        PSHS    CC,A
        ORCC    #$10            ; the interrupt's scan drives the same port
        LBSR    kmatrix
        CMPB    #$FF
        BEQ     .none
        LBSR    kchar
        BRA     .done
.none   CLRB
.done   PULS    CC
        TSTB
        PULS    A,PC

* KTST: carry set while a key is held, clear when none. Never waits.
ktst
        PSHS    CC,B
        ORCC    #$10
        LBSR    kmatrix
        PULS    CC
        CMPB    #$FF            ; a position below $FF borrows: carry set
        PULS    B,PC

* KBIN: no raw keyboard input here.
kbin
        CLRB
        RTS

* DKCOM, the machine's disk command: operation DKOPC on drive DKDRV, track
* DKTRK, sector DKSEC and the buffer at DKBUF, through the disk controller's
* sector service, which leaves its status in DKSTA and the carry set on an
* error. Operation 2 reads a sector; any other, and every one without the
* controller, is refused with the carry set and DKSTA = $10.
dkcom
        TST     HASDK
        BEQ     .refuse
        PSHS    A
        LDA     DKOPC
        CMPA    #2
        PULS    A
        BNE     .refuse
        JMP     DKREAD
.refuse PSHS    A
        LDA     #$10
        STA     DKSTA
        PULS    A
        ORCC    #$01
        RTS
