* The command line: one line typed at the prompt, then run.

cmdloop
        LDS     #STACK
        ANDCC   #$EF
.line   LBSR    freshline
        LDX     #m_prompt
        LBSR    puts
        BSR     readline
        BSR     execute
        BRA     .line

* Reads a line into LINEBUF, ended by a zero byte. RETURN or CNT ends it,
* DELETE rubs out the last character.
readline
        CLR     LINELEN
.key    LBSR    getkey
        CMPA    #$0D
        BEQ     .end
        CMPA    #$0A
        BEQ     .end
        CMPA    #$08
        BEQ     .rubout
        CMPA    #$20
        BLO     .key
        LDB     LINELEN
        CMPB    #LINEMAX
        BHS     .key
        LDX     #LINEBUF
        STA     B,X
        INC     LINELEN
        LBSR    putc
        BRA     .key
.rubout TST     LINELEN
        BEQ     .key
        DEC     LINELEN
        LBSR    putc            ; back, a blank over the character, back
        LDA     #' '
        LBSR    putc
        LDA     #$08
        LBSR    putc
        BRA     .key
.end    LDX     #LINEBUF
        LDB     LINELEN
        CLR     B,X
        LBRA    newline

* Runs the command in LINEBUF. A command fails through `fail`, which comes
* back here with the stack as it was at the call.
execute
        STS     ERRSP
        CLR     ERRCODE
        LDX     #LINEBUF
.upper  LDA     ,X
        BEQ     .parse
        CMPA    #'a'
        BLO     .next
        CMPA    #'z'
        BHI     .next
        SUBA    #$20
        STA     ,X
.next   LEAX    1,X
        BRA     .upper
.parse  LDX     #LINEBUF
        LBSR    skipsp
        TST     ,X
        BEQ     .none
        LDU     #commands
.try    LDY     ,U
        BEQ     .unknown
        PSHS    X
.same   LDA     ,Y+
        BEQ     .word
        CMPA    ,X+
        BEQ     .same
.miss   PULS    X
        LEAU    4,U
        BRA     .try
.word   LDA     ,X              ; the name must not go on in letters
        CMPA    #'A'
        BLO     .match
        CMPA    #'Z'
        BLS     .miss
.match  LEAS    2,S
        JMP     [2,U]
.unknown
        LDA     #E_CMD
        LBRA    fail
.none   RTS

* X past the blanks.
skipsp
        LDA     ,X
        CMPA    #' '
        BNE     .done
        LEAX    1,X
        BRA     skipsp
.done   RTS

* The end of the command: nothing but blanks may follow.
lineend
        BSR     skipsp
        TST     ,X
        BNE     syntax
        RTS

syntax
        LDA     #E_SYNTAX
*       (falls through)

* Ends the command with error A: its message on a line of its own, the code
* in ERRCODE.
fail
        LDS     ERRSP
        STA     ERRCODE
        LBSR    freshline
        LDA     #$C0+1*8+7      ; red on white
        STA     ATTR
        LDA     ERRCODE
        ASLA
        LDX     #errors
        LDX     A,X
        LBSR    puts
        LDA     ERRCODE
        CMPA    #E_DISK
        BNE     .addr
        LDA     DKSTA
        LBSR    phex2
        BRA     .end
.addr   CMPA    #E_ADDR
        BNE     .end
        LDD     RECADR
        LBSR    phex4
.end    LBSR    padline
        LDA     #SCREEN
        STA     ATTR
        RTS

commands
        FDB     n_loadm,c_loadm
        FDB     n_load,c_basic
        FDB     n_run,c_basic
        FDB     n_dir,c_dir
        FDB     n_boot,c_boot
        FDB     n_help,c_help
        FDB     0

c_basic
        LDA     #E_BASIC
        LBRA    fail

c_help
        BSR     lineend
        LDX     #m_help
        LBRA    puts

c_boot
        BSR     lineend
        TST     HASDK
        BNE     .disk
        LDA     #E_NODK
        LBRA    fail
.disk   LDX     #m_boot
        LBSR    puts
        JSR     DKBOOT
        LBCS    fail
        LBRA    toprompt        ; the boot program came back
