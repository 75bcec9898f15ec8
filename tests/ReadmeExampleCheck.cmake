# Fails when the README no longer shows the example program exactly as it is compiled.
file(READ "${README}" readme)
file(READ "${EXAMPLE}" example)
# Every text contains the empty one.
if(example STREQUAL "")
  message(FATAL_ERROR "${EXAMPLE} is empty: there is nothing to look for in ${README}")
endif()
string(FIND "${readme}" "${example}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${README} does not contain ${EXAMPLE} verbatim; copy it over again.")
endif()
