# libFuzzer targets, all built by one switch (clang only):
#   cmake -DCMAKE_CXX_COMPILER=clang++ -DTO7_FUZZ=ON ...; scripts/fuzz runs them.
# The whole project is then compiled with coverage feedback and the address
# and undefined-behaviour checks, so a fault in any library a reader calls is
# caught where it happens; each target links libFuzzer's main.
option(TO7_FUZZ "Build the libFuzzer targets (needs clang)" OFF)

if(TO7_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "TO7_FUZZ needs clang: -DCMAKE_CXX_COMPILER=clang++")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=address,undefined)
  add_custom_target(fuzzers)
endif()

# to7_fuzz_target(name SOURCES files... LIBS libraries...): one target,
# written to <build>/fuzz/ and built by the `fuzzers` target.
function(to7_fuzz_target name)
  cmake_parse_arguments(FUZZ "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${FUZZ_SOURCES})
  # The linker scans the libraries as one group, in whatever order a target
  # names them.
  target_link_libraries(${name} PRIVATE -Wl,--start-group ${FUZZ_LIBS} -Wl,--end-group)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  add_dependencies(fuzzers ${name})
endfunction()
