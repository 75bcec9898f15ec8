# Fails when the README's CMake block no longer says what examples/consumer/CMakeLists.txt
# does: the block's lines, comments and blank lines left out, are the consumer's lines after
# its project() in the same order.
#   cmake -DREADME=... -DCONSUMER=... -P ReadmeCMakeBlockCheck.cmake

# The lines of `text` that say something, each without its comment and trailing space.
function(meaningful_lines text out)
  string(REPLACE ";" "\\;" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(kept "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "#.*$" "" line "${line}")
    string(STRIP "${line}" line)
    if(NOT line STREQUAL "")
      list(APPEND kept "${line}")
    endif()
  endforeach()
  set(${out} "${kept}" PARENT_SCOPE)
endfunction()

file(READ "${README}" readme)
string(REGEX MATCH "```cmake\n([^`]*)```" block "${readme}")
if(NOT block)
  message(FATAL_ERROR "${README} holds no ```cmake block")
endif()
meaningful_lines("${CMAKE_MATCH_1}" shown)

file(READ "${CONSUMER}" consumer)
string(REGEX REPLACE "^.*\nproject\\([^\n]*\n" "" consumer "${consumer}")
meaningful_lines("${consumer}" built)

if(NOT shown STREQUAL built OR shown STREQUAL "")
  list(JOIN shown "\n" shown)
  list(JOIN built "\n" built)
  message(FATAL_ERROR "The README's CMake block is not what ${CONSUMER} does:\n"
    "README:\n${shown}\nconsumer:\n${built}")
endif()
message(STATUS "The README's CMake block is ${CONSUMER}")
