# Filled in as the assembler is built.
