* Boot test ROM: proves the reset vector is taken, draws two video bytes
* through both screen pages and writes every data RAM bank.
RESULT  EQU     $6100

        ORG     $E800
reset   LDS     #$9F00
        ORCC    #$50
        LDA     #$A5
        STA     RESULT          ; boot marker

* Colour bytes with the colour page, form bytes with the form page.
        LDA     #$FF
        STA     $E7C2           ; port C: every writable bit an output
        CLR     $E7C3           ; colour page
        LDA     #$07
        STA     $4000
        LDA     #$C7
        STA     $5F3F           ; offset 7999: last byte of line 199
        LDA     #$01
        STA     $E7C3           ; form page
        LDA     #$F0
        STA     $4000
        CLR     $5F3F

* System PIA port B as outputs, then one value per data bank.
        LDA     #$FF
        STA     $E7C9           ; direction register (control bit 2 clear)
        LDA     #$04
        STA     $E7CB           ; data register from now on
        LDX     #banks
        LDA     #$C2
wloop   LDB     ,X+
        STB     $E7C9
        STA     $A000
        STA     $DFFF
        INCA
        CMPX    #banks+6
        BNE     wloop

        LDX     #banks
        LDU     #RESULT+1
rloop   LDB     ,X+
        STB     $E7C9
        LDA     $A000
        STA     ,U+
        CMPX    #banks+6
        BNE     rloop
        CLR     $E7C9           ; no bank code: bank 7 stays
        LDA     $A000
        STA     ,U+
done    BRA     done

* Port B values selecting banks 2 to 7 (keyboard row 0).
banks   FCB     $F0,$E8,$18,$98,$58,$D8

        ORG     $FFFE
        FDB     reset
