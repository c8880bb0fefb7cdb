# The display, the drawing toolkit, screenshots and the per-frame
# presentation, on SDL 1.2.
find_package(PNG REQUIRED)
add_library(to7_draw STATIC display.cpp draw.cpp background.cpp screenshot.cpp screen.cpp ticks.cpp)
target_include_directories(to7_draw PUBLIC ${PROJECT_SOURCE_DIR})
# The controls draw the virtual keyboard and the layer marks over the frame,
# and use the toolkit in turn: the two static libraries depend on each other.
target_link_libraries(to7_draw PUBLIC to7_host_core to7_frontend_core to7_font PkgConfig::SDL PNG::PNG
                      to7_controls)
if(TO7_HANDHELD)
  target_compile_definitions(to7_draw PRIVATE TO7_HANDHELD)
endif()
