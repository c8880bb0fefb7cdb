* The free system ROM of the TO7-70, $E800-$FFFF.
*
* The machine serves some monitor routines itself and plants their first
* bytes: the cassette byte routine at $F07C, the shift branch at $F1F2, the
* light pen at $FBD3, and four entries of the key-code table at $FD17-$FD2D.
* Those routines sit at exactly those addresses here, and the table's bytes
* are left unused, so the planted bytes fall where they belong.

        INCLUDE hw.inc

        ORG     MCOLD
        INCLUDE entries.asm
        INCLUDE start.asm
        INCLUDE cassette.asm

        ORG     K7BYTE
* Without the machine's cassette service there is no tape to read.
k7entry ORCC    #$01
        RTS

        INCLUDE editor.asm

        ORG     $F1F2
* B = the character of a key held with SHIFT, N set. The machine's shift
* service replaces the branch's opcode byte: it gives figures and signs their
* second character and clears N; the letters come here with N still set.
kshift  BPL     .done
        CMPB    #'A'
        BLO     .done
        CMPB    #'Z'
        BHI     .done
        ADDB    #$20
.done   RTS

        INCLUDE screen.asm
font
        INCLUDE font.inc
        INCLUDE messages.inc
        INCLUDE keyboard.asm

        ORG     LPEN
* Without the machine's light-pen service there is no position.
lpentry ORCC    #$01
        RTS

* $FD10-$FD2F stays unused: the machine writes key codes at $FD17-$FD2D.
        ORG     $FD30
        INCLUDE console.asm
        INCLUDE services.asm

        ORG     $FFF0
        FDB     noint           ; reserved
        FDB     noint           ; SWI3
        FDB     noint           ; SWI2
        FDB     noint           ; FIRQ
        FDB     irqentry        ; IRQ
        FDB     noint           ; SWI
        FDB     noint           ; NMI
        FDB     reset
