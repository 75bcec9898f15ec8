# Fails unless the grammar that a public header shows between its @verbatim and @endverbatim
# lines is, line for line, a part of what `PROGRAM --help` prints: the library's Path.h and
# the help of tolv-xml --get give one grammar (and the README shows the help's, which
# ReadmeOutputCheck.cmake ties to it).
#   cmake -DHEADER=... -DPROGRAM=... -P HeaderGrammarCheck.cmake
file(READ "${HEADER}" header)
string(FIND "${header}" "@verbatim\n" begin)
string(FIND "${header}" "@endverbatim" end)
if(begin EQUAL -1 OR end EQUAL -1 OR end LESS begin)
  message(FATAL_ERROR "${HEADER} has no @verbatim block to compare with the help")
endif()
math(EXPR begin "${begin} + 10")
math(EXPR length "${end} - ${begin}")
string(SUBSTRING "${header}" ${begin} ${length} grammar)
# A help that prints anything holds the empty block.
if(NOT grammar MATCHES "[^ \n]")
  message(FATAL_ERROR "The @verbatim block of ${HEADER} is empty: it shows no grammar")
endif()

execute_process(COMMAND "${PROGRAM}" --help OUTPUT_VARIABLE printed RESULT_VARIABLE status)
if(NOT status STREQUAL "0")
  message(FATAL_ERROR "${PROGRAM} --help exited with ${status}, not 0")
endif()
string(FIND "\n${printed}" "\n${grammar}" part)
if(part EQUAL -1)
  message(FATAL_ERROR "${PROGRAM} --help prints\n${printed}\nwhich does not hold the grammar of "
    "${HEADER}\n${grammar}")
endif()
message(STATUS "${PROGRAM} --help holds the grammar of ${HEADER}")
