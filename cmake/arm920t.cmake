# Cross build for the handheld: an ARM920T (ARMv4T, no floating-point unit)
# under Linux, with Debian's arm-linux-gnueabi cross compiler (soft float).
#
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/arm920t.cmake -DTO7_HANDHELD=ON
#         [-DTO7_ARMEL_ROOT=DIR] [-DTO7_ARM_STATIC=ON] ...
#
# TO7_ARMEL_ROOT is a folder into which Debian's armel packages of the
# libraries (zlib, libpng, SDL 1.2, SDL_image) were unpacked; the compiler's
# own C and C++ libraries come from /usr/arm-linux-gnueabi. TO7_ARM_STATIC
# links every program statically, so that qemu-arm runs it without an ARM
# loader; the program itself links dynamically against the handheld's SDL.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabi)

set(CMAKE_C_COMPILER arm-linux-gnueabi-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabi-g++)
# -marm: the ARM920T runs Thumb too, but ARM code is the faster of the two
# on its 32-bit instruction bus. -fno-pie: position-independent code spends
# an extra instruction on every global the processor core touches.
set(CMAKE_C_FLAGS_INIT "-march=armv4t -mtune=arm920t -marm -fno-pie")
set(CMAKE_CXX_FLAGS_INIT "-march=armv4t -mtune=arm920t -marm -fno-pie")
# One link-time partition: the processor's registers and the memory map then
# sit in one unit, reached from one base register.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-no-pie -flto-partition=one")

# Try-compiles re-read this file: hand them the choices made on the command line.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TO7_ARMEL_ROOT TO7_ARM_STATIC)

set(CMAKE_FIND_ROOT_PATH /usr/arm-linux-gnueabi)
if(TO7_ARMEL_ROOT)
  list(APPEND CMAKE_FIND_ROOT_PATH ${TO7_ARMEL_ROOT})
  # Debian keeps some headers (zconf.h) in the architecture's own folder.
  set(CMAKE_C_STANDARD_INCLUDE_DIRECTORIES
      ${TO7_ARMEL_ROOT}/usr/include/arm-linux-gnueabi ${TO7_ARMEL_ROOT}/usr/include)
  set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES ${CMAKE_C_STANDARD_INCLUDE_DIRECTORIES})
  # The libraries' own dependencies (SDL_image's libjpeg, libtiff ...) are
  # found there at link time.
  string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT
         " -Wl,-rpath-link,${TO7_ARMEL_ROOT}/usr/lib/arm-linux-gnueabi:${TO7_ARMEL_ROOT}/lib/arm-linux-gnueabi")
  set(ENV{PKG_CONFIG_LIBDIR}
      "${TO7_ARMEL_ROOT}/usr/lib/arm-linux-gnueabi/pkgconfig:${TO7_ARMEL_ROOT}/usr/share/pkgconfig")
  set(ENV{PKG_CONFIG_SYSROOT_DIR} ${TO7_ARMEL_ROOT})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(TO7_ARM_STATIC)
  set(CMAKE_PROJECT_INCLUDE ${CMAKE_CURRENT_LIST_DIR}/arm920t-static.cmake)
  string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -static")
endif()

# Programs the build runs (the assembler, the tests) run under qemu-arm; arm926
# is the oldest core it has, and like the ARM920T it has no floating-point unit.
find_program(TO7_QEMU_ARM qemu-arm)
if(TO7_QEMU_ARM)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TO7_QEMU_ARM} -cpu arm926 -L /usr/arm-linux-gnueabi)
endif()
