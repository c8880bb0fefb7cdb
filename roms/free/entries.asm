* The entry points, jumps at fixed addresses: first the machine's own table,
* which programs for the machine call, then ours. A slot of the machine's
* that we do not serve answers with the carry set, so that no call of one
* runs into other code.

        JMP     reset           ; $E800 MCOLD
        JMP     mputc           ; $E803 PUTC
        JMP     getc            ; $E806 GETC
        JMP     ktst            ; $E809 KTST
        JMP     unserved        ; $E80C
        JMP     unserved        ; $E80F
        JMP     unserved        ; $E812 RSCO: no printer
        JMP     unserved        ; $E815
        JMP     unserved        ; $E818
        JMP     unserved        ; $E81B
        JMP     unserved        ; $E81E
        JMP     unserved        ; $E821
        JMP     unserved        ; $E824
        JMP     unserved        ; $E827
        JMP     dkcom           ; $E82A DKCOM
        JMP     unserved        ; $E82D
        JMP     kbin            ; $E830 KBIN
        JMP     unserved        ; $E833
        JMP     unserved        ; $E836
        JMP     unserved        ; $E839
        JMP     unserved        ; $E83C

        ORG     MPUTS
        JMP     puts            ; $E840 MPUTS
        JMP     cls             ; $E843 MCLS
        JMP     phex2           ; $E846 MHEX2
        JMP     locate          ; $E849 MLOCATE
        JMP     toprompt        ; $E84C MPROMPT
        JMP     getkey          ; $E84F MGETKEY
        FDB     font            ; $E852 MFONT

unserved
        ORCC    #$01
        RTS
