* Cassette files, read block by block through the monitor's byte service.
* Two block formats, told apart by their sync, may share a tape: the
* machine's own (a leader of $FF, $01 $3C, the type, the number of data
* bytes, the data, then the sum of type, length and data) and the older one
* of this ROM (a leader of $01, $3C $5A, the type, the data count plus 2, the
* data, then a byte that makes the data sum to zero). docs/cassette.md has
* both.

* B = next byte of the tape; carry set when the tape has run out.
k7get
        PSHS    A
        LDA     #$02
        STA     K7OP
        JSR     K7BYTE
        PULS    A,PC

* Reads the next block into K7BUF: BLKTYPE, BLKLEN data bytes. Carry set and
* A = the error on failure: E_NOFILE if the tape ends before a block starts,
* E_CUT if it ends inside one, E_SUM, or E_FORMAT for an older block's length
* of 1.
rdblock
        PSHS    B,X
        LDA     #$FE            ; no type read yet
        STA     BLKTYPE
        CLR     TEMP            ; the byte before
.sync   BSR     k7get
        BCS     .eot
        LDA     TEMP
        STB     TEMP
        CMPD    #$3C5A
        BEQ     .older
        CMPD    #$013C
        BNE     .sync
        BSR     k7get           ; the type, or the $5A of an older sync after its $01 leader
        BCS     .cut
        CMPB    #$5A
        BEQ     .older
        STB     BLKTYPE
        STB     TEMP+1          ; the sum counts the type and the length
        BSR     k7get
        BCS     .cut
        STB     BLKLEN
        ADDB    TEMP+1
        STB     TEMP+1
        LDA     #1
        BRA     .count
.eot    LDA     #E_NOFILE
        BRA     .bad
.older  BSR     k7get
        BCS     .cut
        STB     BLKTYPE
        BSR     k7get
        BCS     .cut
        SUBB    #2              ; a length of 0 stands for 256: 254 data bytes
        CMPB    #$FF
        BEQ     .format
        STB     BLKLEN
        CLR     TEMP+1
        CLRA
.count  STA     TEMP+3          ; 1: the checksum is the sum itself
        LDB     BLKLEN
        STB     TEMP+2
        LDX     #K7BUF
        TSTB
        BEQ     .check
.data   BSR     k7get
        BCS     .cut
        STB     ,X+
        ADDB    TEMP+1
        STB     TEMP+1
        DEC     TEMP+2
        BNE     .data
.check  LBSR    k7get
        BCS     .cut
        TST     TEMP+3
        BEQ     .zero
        NEGB
.zero   ADDB    TEMP+1
        BNE     .sum
        PULS    B,X
        ANDCC   #$FE
        RTS
.sum    LDA     #E_SUM
        BRA     .bad
.cut    LDA     #E_CUT
        BRA     .bad
.format LDA     #E_FORMAT
.bad    PULS    B,X
        ORCC    #$01
        RTS

* Reads blocks up to the end block of the file: a skipped file's damage does
* not matter.
skipfile
        LBSR    rdblock
        BCC     .read
        CMPA    #E_NOFILE
        BEQ     .done
        CMPA    #E_CUT
        BEQ     .done
        BRA     skipfile
.read   LDA     BLKTYPE
        CMPA    #$FF
        BNE     skipfile
.done   RTS

* A = next data byte of the file being loaded, through its data blocks.
fbyte
        PSHS    B,X
        LDB     BLKPOS
        CMPB    BLKLEN
        BLO     .have
.block  LBSR    rdblock
        BCC     .read
        CMPA    #E_NOFILE
        BNE     .fail
        LDA     #E_CUT
.fail   LBRA    fail
.read   LDA     BLKTYPE
        CMPA    #$01
        BEQ     .data
        LDA     #E_CUT          ; an end block or another file before the records end
        LBRA    fail
.data   CLRB
        TST     BLKLEN
        BEQ     .block
.have   LDX     #K7BUF
        ABX
        LDA     ,X
        INCB
        STB     BLKPOS
        PULS    B,X,PC

* D = next two bytes of the file, high byte first.
fword
        BSR     fbyte
        TFR     A,B
        BSR     fbyte
        EXG     A,B
        RTS

* Z set when the header in K7BUF names the file asked for.
named
        LDA     ANYNAME
        CMPA    #1
        BEQ     .done
        LDB     #8
        TSTA
        BNE     .compare
        LDB     #11
.compare
        LDX     #K7BUF
        LDU     #WANTED
.char   LDA     ,X+
        CMPA    ,U+
        BNE     .done
        DECB
        BNE     .char
.done   RTS

* Prints the header's name, "." and extension, without their padding.
pname
        LDX     #K7BUF
        LDB     #8
        BSR     .part
        LDA     #'.'
        LBSR    putc
        LDX     #K7BUF+8
        LDB     #3
.part   LDA     ,X+
        CMPA    #' '
        BEQ     .skip
        LBSR    putc
.skip   DECB
        BNE     .part
        RTS

* LOADM"[CASS:][NAME[.EXT]]"[,,R]
c_loadm
        LBSR    skipsp
        LDA     ,X+
        CMPA    #'"'
        LBNE    syntax
        LDU     #m_cass
        PSHS    X
.prefix LDA     ,U+
        BEQ     .cass
        CMPA    ,X+
        BEQ     .prefix
        PULS    X
        BRA     .name
.cass   LEAS    2,S
.name   LDU     #WANTED
        LDA     #' '
        LDB     #11
.blank  STA     ,U+
        DECB
        BNE     .blank
        LDA     #1
        STA     ANYNAME
        LDU     #WANTED
        LDB     #8              ; room left
.namech LDA     ,X+
        LBEQ    syntax
        CMPA    #'"'
        BEQ     .closed
        CMPA    #':'
        BEQ     .device
        CMPA    #'.'
        BEQ     .ext
        TSTB
        LBEQ    syntax
        STA     ,U+
        DECB
        LDA     #2
        STA     ANYNAME
        BRA     .namech
.device LDA     #E_DEVICE
        LBRA    fail
.ext    CLR     ANYNAME
        LDU     #WANTEXT
        LDB     #3
.extch  LDA     ,X+
        LBEQ    syntax
        CMPA    #'"'
        BEQ     .closed
        CMPA    #':'
        BEQ     .device
        TSTB
        LBEQ    syntax
        STA     ,U+
        DECB
        BRA     .extch
.closed CLR     RUNIT
        LBSR    skipsp
        LDA     ,X
        BEQ     k7load
        CMPA    #','
        LBNE    syntax
        LEAX    1,X
        LBSR    skipsp
        LDA     ,X
        CMPA    #','
        BNE     .run
        LEAX    1,X
        LBSR    skipsp
.run    LDA     ,X+
        CMPA    #'R'
        LBNE    syntax
        LBSR    lineend
        INC     RUNIT

* Finds the next machine-code file with the name asked for, loads its
* records, and runs it when RUNIT is set. Nothing runs unless the whole file,
* its end block included, was read without a fault.
k7load
.header LBSR    rdblock
        BCC     .block
        CMPA    #E_NOFILE
        LBEQ    fail
        TST     BLKTYPE         ; a damaged header is reported; other blocks are passed
        LBEQ    fail
        BRA     .header
.block  TST     BLKTYPE
        BNE     .header
        LDA     BLKLEN
        CMPA    #12
        BLO     .header
        LBSR    named
        BNE     .skip
        LDA     K7BUF+11
        CMPA    #2
        BEQ     .found
.skip   LBSR    skipfile
        BRA     .header
.found  LDX     #m_loading
        LBSR    puts
        LBSR    pname
        LBSR    newline
        CLR     BLKLEN
        CLR     BLKPOS
        LDD     #$FFFF
        STD     LOADLO
        LDD     #0
        STD     LOADHI
.record LBSR    fbyte
        TSTA
        BEQ     .data
        CMPA    #$FF
        BEQ     .exec
        LDA     #E_FORMAT
        LBRA    fail
.data   LBSR    fword
        STD     RECLEN
        LBSR    fword
        STD     RECADR
        LDD     RECLEN
        BEQ     .record
        BSR     allowed
        LDX     RECADR
        CMPX    LOADLO
        BHS     .copy
        STX     LOADLO
.copy   LBSR    fbyte
        STA     ,X+
        LDD     RECLEN
        SUBD    #1
        STD     RECLEN
        BNE     .copy
        LEAX    -1,X
        CMPX    LOADHI
        BLS     .record
        STX     LOADHI
        BRA     .record
.exec   LBSR    fword           ; the end record's length, always 0
        LBSR    fword
        STD     EXECADR
        BSR     endfile
        LDX     #m_zone
        LBSR    puts
        LDD     LOADLO
        LBSR    phex4
        LDA     #'-'
        LBSR    putc
        LDD     LOADHI
        LBSR    phex4
        LDX     #m_start
        LBSR    puts
        LDD     EXECADR
        LBSR    phex4
        LBSR    newline
        TST     RUNIT
        BEQ     .done
* Called as the machine's BASIC calls it, with the interrupt on: a program
* that returns comes back to the command line under what it drew.
        ORCC    #$10
        CLR     CURON
        LDS     #STACK
        ANDCC   #$EF
        JSR     [EXECADR]
        JMP     MPROMPT
.done   RTS

* A record may go to the video pages or to RAM from USERRAM up, never into
* the monitor's own work area or past $DFFF.
allowed
        LDD     RECADR
        CMPD    #VIDEO
        BLO     .no
        ADDD    RECLEN
        BCS     .no             ; wraps past $FFFF
        SUBD    #1
        CMPD    #$E000
        BHS     .no
        CMPD    #$6000          ; D = last byte
        BLO     .yes
        LDD     RECADR
        CMPD    #USERRAM
        BLO     .no
.yes    RTS
.no     LDA     #E_ADDR
        LBRA    fail

* Reads on to the end block of the file being loaded.
endfile
        LBSR    rdblock
        BCS     .error
        LDA     BLKTYPE
        CMPA    #$FF
        BEQ     .done
        CMPA    #$01
        BEQ     endfile
        LDA     #E_CUT          ; another file's header: this one never ended
.error  CMPA    #E_NOFILE
        BNE     .fail
        LDA     #E_CUT
.fail   LBRA    fail
.done   RTS

* DIR: the headers of every file up to the end of the tape.
c_dir
        LBSR    lineend
        CLR     NFILES
.block  LBSR    rdblock
        BCC     .read
        CMPA    #E_NOFILE
        BEQ     .end
        CMPA    #E_CUT
        BEQ     .end
        BRA     .block
.read   TST     BLKTYPE
        BNE     .block
        LDA     BLKLEN
        CMPA    #12
        BLO     .block
        LDX     #K7BUF
        LDB     #8
        LBSR    plabel
        LDA     #' '
        LBSR    putc
        LDB     #3
        LBSR    plabel
        LDA     #' '
        LBSR    putc
        LDA     K7BUF+11
        CMPA    #3
        BLO     .known
        LDA     #3
.known  ASLA
        LDX     #types
        LDX     A,X
        LBSR    puts
        LBSR    newline
        INC     NFILES
        BRA     .block
.end    CLRA
        LDB     NFILES
        LBSR    pdec
        LDX     #m_files
        LBSR    puts
        LBRA    newline
