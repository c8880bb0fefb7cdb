# Included after every project() call of a static cross build (the test
# build). The platform files set the library suffixes after the toolchain
# file, so the choice of static archives over shared objects is made again
# here. Object files keep their machine code beside the link-time form:
# scripts/test-arm reads which library calls the emulation code makes.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
string(REPLACE "-fno-fat-lto-objects" "-ffat-lto-objects" CMAKE_CXX_COMPILE_OPTIONS_IPO
       "${CMAKE_CXX_COMPILE_OPTIONS_IPO}")
