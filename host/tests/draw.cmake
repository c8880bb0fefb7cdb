# The screenshots are read back with libpng, a decoder apart from the encoder.
find_package(PNG REQUIRED)
add_executable(draw_tests draw_main.cpp draw_test.cpp background_test.cpp screenshot_test.cpp)
target_link_libraries(draw_tests PRIVATE to7_draw to7_frontend PNG::PNG GTest::gtest)
gtest_discover_tests(draw_tests DISCOVERY_TIMEOUT 30
                     PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")
