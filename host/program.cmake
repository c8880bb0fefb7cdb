# The audio device and the program: entry, start-up order and frame loop.
add_library(to7_host STATIC audio.cpp)
target_include_directories(to7_host PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(to7_host PUBLIC to7_host_core to7_frontend_core to7_controls PkgConfig::SDL)

add_executable(to7 main.cpp)
target_link_libraries(to7 PRIVATE to7_host to7_host_core to7_draw to7_controls to7_frontend to7_platform
  to7_debugger to7_debugger_prompt to7_machine to7_media to7_cpu PkgConfig::SDL)
set_target_properties(to7 PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
if(TO7_HANDHELD)
  target_compile_definitions(to7_host PRIVATE TO7_HANDHELD)
  target_compile_definitions(to7 PRIVATE TO7_HANDHELD)
endif()
