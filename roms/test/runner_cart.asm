; A one-bank cartridge: a few known bytes, then its label after the first space.
        org $0000
        fcb $C3,$A7,$10,$01
        fcc "TEST CARTRIDGE FOR THE RUNNER"
