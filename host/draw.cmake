# The display, the drawing toolkit, screenshots and ticks, on SDL 1.2.
add_library(to7_draw STATIC display.cpp draw.cpp background.cpp screenshot.cpp ticks.cpp notice.cpp)
target_include_directories(to7_draw PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(to7_draw PUBLIC to7_machine to7_font PkgConfig::SDL)
if(TO7_HANDHELD)
  target_compile_definitions(to7_draw PRIVATE TO7_HANDHELD)
else()
  # A desktop's window is placed by hand where no window manager runs.
  pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
  target_link_libraries(to7_draw PUBLIC PkgConfig::X11)
endif()
