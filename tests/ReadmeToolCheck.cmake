# Runs every `$ tolv-xml ...` line of the README's console blocks from the top of the
# repository and fails when what the tool prints (standard output and error, in order)
# differs from the lines that follow it in the README, or when it exits with another status
# than the README gives.
#   cmake -DREADME=... -DTOOL=... -DROOT=... -P ReadmeToolCheck.cmake
file(STRINGS "${README}" lines)

set(in_block OFF)
set(commands 0)
set(failures "")

# Runs `command` and adds to `failures` when it prints other than `expected` or exits with
# other than `status`.
function(check_command command expected status)
  separate_arguments(arguments UNIX_COMMAND "${command}")
  execute_process(COMMAND "${TOOL}" ${arguments}
    WORKING_DIRECTORY "${ROOT}"
    RESULT_VARIABLE result OUTPUT_VARIABLE printed ERROR_VARIABLE printed)
  if(NOT printed STREQUAL expected OR NOT result STREQUAL status)
    string(CONCAT failures "${failures}\n$ tolv-xml ${command}\n"
      "README (exit status ${status}):\n${expected}printed (exit status ${result}):\n${printed}")
    set(failures "${failures}" PARENT_SCOPE)
  endif()
endfunction()

# A command's output runs to the next `$ ` line or the end of the block. `$ echo $?` right
# after it gives, on the line that follows, the exit status it must end with; a command
# without one must exit with 0.
set(awaiting_status OFF)
foreach(line IN LISTS lines)
  if(NOT in_block)
    if(line STREQUAL "```console")
      set(in_block ON)
      unset(command)
    endif()
    continue()
  endif()
  if(awaiting_status)
    check_command("${command}" "${expected}" "${line}")
    math(EXPR commands "${commands} + 1")
    unset(command)
    set(awaiting_status OFF)
  elseif(line STREQUAL "$ echo $?" AND DEFINED command)
    set(awaiting_status ON)
  elseif(line STREQUAL "```" OR line MATCHES "^\\$ ")
    if(DEFINED command)
      check_command("${command}" "${expected}" 0)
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
  message(FATAL_ERROR "The README shows output or an exit status that tolv-xml does not give:${failures}")
endif()
message(STATUS "${commands} tolv-xml commands of the README print what it shows")
