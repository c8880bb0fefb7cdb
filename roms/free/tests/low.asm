* A program that would load over the monitor's own work area.
        ORG     $6100
        RTS
