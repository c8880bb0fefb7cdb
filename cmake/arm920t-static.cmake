# Included after every project() call of a static cross build: the platform
# files set the library suffixes after the toolchain file, so the choice of
# static archives over shared objects is made again here.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
