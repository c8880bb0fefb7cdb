# to7_tool_command(<var> <target>)
#
# Sets <var> to a path that tests can run as the program <target>. In a cross
# build that is a small host shell script starting the program under the
# build's emulator: test programs start tools through the host's shell, and
# the kernel cannot run the target's programs itself.
function(to7_tool_command var target)
  if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
    set(${var} "$<TARGET_FILE:${target}>" PARENT_SCOPE)
    return()
  endif()
  set(script "${CMAKE_BINARY_DIR}/emulated/${target}")
  set(${var} "${script}" PARENT_SCOPE)
  get_property(done GLOBAL PROPERTY TO7_TOOL_COMMAND_${target})
  if(done)
    return()
  endif()
  set_property(GLOBAL PROPERTY TO7_TOOL_COMMAND_${target} TRUE)
  list(JOIN CMAKE_CROSSCOMPILING_EMULATOR "\" \"" emulator)
  file(GENERATE OUTPUT "${script}"
       CONTENT "#!/bin/sh\nexec \"${emulator}\" \"$<TARGET_FILE:${target}>\" \"$@\"\n"
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endfunction()
