# Runs every `$ tolv-xml ...` line of the README's console blocks from the top of the
# repository and fails when what the tool prints (standard output and error, in order)
# differs from the lines that follow it in the README.
#   cmake -DREADME=... -DTOOL=... -DROOT=... -P ReadmeToolCheck.cmake
file(STRINGS "${README}" lines)

set(in_block OFF)
set(commands 0)
set(failures "")

function(check_command command expected)
  separate_arguments(arguments UNIX_COMMAND "${command}")
  execute_process(COMMAND "${TOOL}" ${arguments}
    WORKING_DIRECTORY "${ROOT}"
    OUTPUT_VARIABLE printed ERROR_VARIABLE printed)
  if(NOT printed STREQUAL expected)
    set(failures "${failures}\n$ tolv-xml ${command}\nREADME:\n${expected}printed:\n${printed}"
      PARENT_SCOPE)
  endif()
endfunction()

foreach(line IN LISTS lines)
  if(NOT in_block)
    if(line STREQUAL "```console")
      set(in_block ON)
      unset(command)
    endif()
    continue()
  endif()
  if(line STREQUAL "```" OR line MATCHES "^\\$ ")
    if(DEFINED command)
      check_command("${command}" "${expected}")
      math(EXPR commands "${commands} + 1")
      unset(command)
    endif()
    if(line STREQUAL "```")
      set(in_block OFF)
    elseif(line MATCHES "^\\$ tolv-xml (.*)$")
      set(command "${CMAKE_MATCH_1}")
      set(expected "")
    endif()
  elseif(DEFINED command)
    string(APPEND expected "${line}\n")
  endif()
endforeach()

if(commands EQUAL 0)
  message(FATAL_ERROR "${README} shows no tolv-xml command in a console block")
endif()
if(failures)
  message(FATAL_ERROR "The README shows output tolv-xml does not print:${failures}")
endif()
message(STATUS "${commands} tolv-xml commands of the README print what it shows")
