# Runs PROGRAM [ARGUMENT] in ROOT and fails unless it exits with 0 and prints on standard
# output exactly the README's code block that follows the first line ending in MARKER.
#   cmake -DREADME=... -DMARKER=... -DPROGRAM=... [-DARGUMENT=...] -DROOT=...
#         -P ReadmeOutputCheck.cmake
file(READ "${README}" readme)
string(FIND "${readme}" "${MARKER}\n\n```\n" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${README} has no code block after a line ending in '${MARKER}'")
endif()
string(LENGTH "${MARKER}\n\n```\n" skip)
math(EXPR at "${at} + ${skip}")
string(SUBSTRING "${readme}" ${at} -1 rest)
string(FIND "${rest}" "```\n" end)
string(SUBSTRING "${rest}" 0 ${end} expected)
# A program that prints nothing would match an empty block.
if(expected STREQUAL "")
  message(FATAL_ERROR "${README}'s code block after '${MARKER}' is empty: it shows no output")
endif()

set(arguments)
if(DEFINED ARGUMENT)
  set(arguments "${ARGUMENT}")
endif()
execute_process(COMMAND "${PROGRAM}" ${arguments}
  WORKING_DIRECTORY "${ROOT}"
  OUTPUT_VARIABLE printed RESULT_VARIABLE status)
if(NOT status STREQUAL "0")
  message(FATAL_ERROR "${PROGRAM} ${arguments} exited with ${status}, not 0")
endif()
if(NOT printed STREQUAL expected)
  message(FATAL_ERROR "${PROGRAM} ${arguments} prints\n${printed}\nbut ${README} shows after "
    "'${MARKER}'\n${expected}")
endif()
message(STATUS "${PROGRAM} ${arguments} exits with 0 and prints what the README shows")
