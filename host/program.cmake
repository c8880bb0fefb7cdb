# The audio device and the program: entry, start-up order and frame loop.
add_library(to7_host STATIC audio.cpp)
target_include_directories(to7_host PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(to7_host PUBLIC to7_host_core to7_frontend_core to7_controls PkgConfig::SDL)
if(TO7_HANDHELD)
  target_compile_definitions(to7_host PRIVATE TO7_HANDHELD)
endif()
