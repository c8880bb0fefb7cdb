* A boot sector's code: it keeps the direct page it was called with, prints
* "OK" and comes back by RTS. With MARKED it starts with our older "BOOT"
* mark, and runs from the byte after it.

        INCLUDE ../hw.inc

        ORG     BOOTBUF
        IFDEF   MARKED
        FCC     "BOOT"
        ENDIF
        TFR     DP,A
        STA     $7F00
        LDA     #$B0
        STA     $7F01
        LDB     #'O'
        JSR     PUTC
        LDB     #'K'
        JSR     PUTC
        RTS
