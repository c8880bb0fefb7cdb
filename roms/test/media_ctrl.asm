; Stand-in for the disk controller ROM: the format service's trap branches to
; $E36B, which here returns to the caller.
        org $E000
        fcc "TEST CONTROLLER"
        org $E36B
        rts
