# The handheld build: an ARM920T (ARMv4T, no floating-point unit) under the
# handheld's Linux 2.4, with Debian's bare-metal arm-none-eabi compiler and
# newlib. Its default multilib is ARMv4T ARM code throughout; the program
# reaches the kernel only through our own runtime (runtime/), which is built
# first with this same file and then named by TO7_RUNTIME_DIR:
#
#   cmake -S runtime -B B/runtime -DCMAKE_TOOLCHAIN_FILE=cmake/gp2x.cmake
#   cmake --build B/runtime && cmake --install B/runtime --prefix B/runtime/out
#   cmake -S . -B B -DCMAKE_TOOLCHAIN_FILE=cmake/gp2x.cmake -DTO7_RUNTIME_DIR=B/runtime/out
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR arm)

set(CMAKE_C_COMPILER arm-none-eabi-gcc)
set(CMAKE_CXX_COMPILER arm-none-eabi-g++)
# -marm: the ARM920T runs Thumb too, but ARM code is the faster of the two
# on its 32-bit instruction bus. -ffunction-sections with --gc-sections drops
# the libraries' unused code; -fdata-sections is left out on purpose: a
# variable in a section of its own loses its section anchor, so every global
# the processor and the memory map touch costs a load of its own address
# (26 rather than 23 ARM instructions an emulated cycle, and a larger
# program). _GNU_SOURCE: what g++ gives on a Linux C
# library; newlib otherwise hides POSIX (mkstemp, fdopen, fileno) under a
# strict -std=c++20. The runtime's headers add what newlib lacks.
set(to7_gp2x_flags "-march=armv4t -mtune=arm920t -marm -mfloat-abi=soft -ffunction-sections")
string(APPEND to7_gp2x_flags " -D_GNU_SOURCE -isystem ${CMAKE_CURRENT_LIST_DIR}/../runtime/include")
set(CMAKE_C_FLAGS_INIT "${to7_gp2x_flags}")
set(CMAKE_CXX_FLAGS_INIT "${to7_gp2x_flags}")
# One link-time partition: the processor's registers and the memory map then
# sit in one unit, reached from one base register.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-nostartfiles -Wl,--gc-sections -flto-partition=one")

# Try-compiles re-read this file: hand them the runtime too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TO7_RUNTIME_DIR)
if(TO7_RUNTIME_DIR)
  # Every object of the runtime is linked, before the C library that calls
  # its hooks; unused ones fall to --gc-sections.
  set(to7_gp2x_runtime "-Wl,--whole-archive ${TO7_RUNTIME_DIR}/lib/libto7_runtime.a -Wl,--no-whole-archive")
  set(CMAKE_C_STANDARD_LIBRARIES_INIT "${to7_gp2x_runtime}")
  set(CMAKE_CXX_STANDARD_LIBRARIES_INIT "${to7_gp2x_runtime}")
  # The start file calls main, which GoogleTest's main library provides:
  # wanted from the first archive on, it is taken from whichever has it.
  string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -Wl,--undefined=main")
else()
  # Building the runtime itself: nothing to link programs with yet.
  set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
endif()

set(TO7_GP2X_RUNTIME ON)
# The handheld has no libpng or zlib built for its processor: pictures and
# inflate come from stb (header-only), compiled into our own code.
set(TO7_STB_ONLY ON)

set(CMAKE_PROJECT_INCLUDE ${CMAKE_CURRENT_LIST_DIR}/gp2x-project.cmake)

set(CMAKE_FIND_ROOT_PATH /usr/lib/arm-none-eabi)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Programs the build runs (the assembler, the tests) run under qemu-arm as
# an ARMv4T: ti925t is its ARM9 of that architecture.
find_program(TO7_QEMU_ARM qemu-arm)
if(TO7_QEMU_ARM)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TO7_QEMU_ARM} -cpu ti925t)
endif()
