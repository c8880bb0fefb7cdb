# The audio device in this process, and the built program as a child process:
# under SDL's dummy drivers, and in a real window on a virtual X display.
set(program_dummy_env "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")

add_executable(audio_tests audio_test.cpp)
target_link_libraries(audio_tests PRIVATE to7_host to7_controls GTest::gtest_main)
gtest_discover_tests(audio_tests DISCOVERY_TIMEOUT 30 PROPERTIES ENVIRONMENT "${program_dummy_env}")

add_library(program_test_child STATIC child.cpp)
target_include_directories(program_test_child PUBLIC ${PROJECT_SOURCE_DIR})
target_compile_definitions(program_test_child PUBLIC
  TO7_PROGRAM="$<TARGET_FILE:to7>" SKINS_DIR="${CMAKE_BINARY_DIR}/graphics"
  TEST_ROM="${CMAKE_BINARY_DIR}/roms/test/program_window.rom")
add_dependencies(program_test_child to7 to7_skins program_window_rom)

add_executable(program_tests program_test.cpp)
target_link_libraries(program_tests PRIVATE program_test_child GTest::gtest_main)
gtest_discover_tests(program_tests DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 120)

# The window test talks to the X server itself to read the window and to
# close it as a window manager would.
pkg_check_modules(X11 IMPORTED_TARGET x11)
if(X11_FOUND)
  add_executable(window_tests window_test.cpp)
  target_link_libraries(window_tests PRIVATE program_test_child PkgConfig::X11 PNG::PNG GTest::gtest_main)
  target_compile_definitions(window_tests PRIVATE BACKGROUND="${CMAKE_BINARY_DIR}/background.png"
                             FREE_DIR="${CMAKE_BINARY_DIR}/free")
  target_compile_definitions(window_tests PRIVATE PEN_ROM="${CMAKE_BINARY_DIR}/roms/test/program_pen.rom")
  add_dependencies(window_tests to7_background free_software program_pen_rom)
  gtest_discover_tests(window_tests DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 180)

  # The desktop's comforts, seen in the window: key names, notices, a sharp
  # enlargement, the key repeat.
  add_executable(desktop_window_tests desktop_window_test.cpp)
  target_link_libraries(desktop_window_tests PRIVATE program_test_child to7_font PkgConfig::X11 GTest::gtest_main)
  target_compile_definitions(desktop_window_tests PRIVATE BACKGROUND="${CMAKE_BINARY_DIR}/background.png"
                             PATTERN_ROM="${CMAKE_BINARY_DIR}/roms/test/program_pattern.rom"
                             FREE_DIR="${CMAKE_BINARY_DIR}/free")
  add_dependencies(desktop_window_tests to7_background program_pattern_rom free_software)
  gtest_discover_tests(desktop_window_tests DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 180)
else()
  message(STATUS "libX11 not found: the program's window test is left out")
endif()
