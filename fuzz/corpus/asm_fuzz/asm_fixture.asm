* Built by to7_assemble with GREETING and COUNT given on the command line.
        INCLUDE asm_fixture.inc
start   LDA #GREETING
        LDB #COUNT
        LDX #message
.wait   BRA .wait
        FCB 0,0,0
message FCC "OK"
        FCB CR,0
