# The bitmap font, built from its drawn table at compile time.
add_library(to7_font STATIC font_6x10.cpp)
target_include_directories(to7_font PUBLIC ${PROJECT_SOURCE_DIR})
