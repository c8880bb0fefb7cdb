# Included after every project() call of the handheld's cross build. Object
# files keep their machine code beside the link-time form: scripts/test-arm
# reads which library calls the emulation code makes.
string(REPLACE "-fno-fat-lto-objects" "-ffat-lto-objects" CMAKE_CXX_COMPILE_OPTIONS_IPO
       "${CMAKE_CXX_COMPILE_OPTIONS_IPO}")
