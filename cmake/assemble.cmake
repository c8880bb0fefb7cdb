# to7_assemble(<target> SOURCE <file.asm> OUTPUT <file> [ORG <hex>] [SIZE <n>]
#              [FILL <byte>] [LIST <file>] [SYMBOLS <file>] [DEFINES NAME=VALUE ...])
#
# Assembles a 6809 source at build time with to7-asm. The command re-runs when
# the source, any .asm/.inc file of its folder, any file it includes, or the
# assembler change. Relative SOURCE paths are taken from the calling folder,
# relative OUTPUT, LIST and SYMBOLS paths from its build folder.
function(to7_assemble target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "SOURCE;OUTPUT;ORG;SIZE;FILL;LIST;SYMBOLS" "DEFINES")
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "to7_assemble: unexpected arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT ARG_SOURCE OR NOT ARG_OUTPUT)
    message(FATAL_ERROR "to7_assemble: SOURCE and OUTPUT are required")
  endif()

  get_filename_component(source "${ARG_SOURCE}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  get_filename_component(output "${ARG_OUTPUT}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")
  get_filename_component(source_dir "${source}" DIRECTORY)
  get_filename_component(output_dir "${output}" DIRECTORY)

  set(depfile "${output}.d")
  set(args "${source}" -o "${output}" --depfile "${depfile}")
  set(outputs "${output}")
  if(DEFINED ARG_ORG)
    list(APPEND args --org "${ARG_ORG}")
  endif()
  if(DEFINED ARG_SIZE)
    list(APPEND args --size "${ARG_SIZE}")
  endif()
  if(DEFINED ARG_FILL)
    list(APPEND args --fill "${ARG_FILL}")
  endif()
  if(ARG_LIST)
    get_filename_component(list_file "${ARG_LIST}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")
    list(APPEND args --list "${list_file}")
    list(APPEND outputs "${list_file}")
  endif()
  if(ARG_SYMBOLS)
    get_filename_component(symbols_file "${ARG_SYMBOLS}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")
    list(APPEND args --symbols "${symbols_file}")
    list(APPEND outputs "${symbols_file}")
  endif()
  foreach(def IN LISTS ARG_DEFINES)
    list(APPEND args -D "${def}")
  endforeach()

  file(GLOB neighbours CONFIGURE_DEPENDS "${source_dir}/*.asm" "${source_dir}/*.inc")

  add_custom_command(
    OUTPUT ${outputs}
    COMMAND ${CMAKE_COMMAND} -E make_directory "${output_dir}"
    COMMAND to7-asm ${args}
    DEPENDS "${source}" ${neighbours} to7-asm
    DEPFILE "${depfile}"
    COMMENT "Assembling ${ARG_SOURCE}"
    VERBATIM)
  add_custom_target(${target} DEPENDS ${outputs})
endfunction()
