# Fails when a header or source of the format-independent model includes TinyXML or anything
# of the XML back-end.
file(GLOB model_files
  "${ROOT}/include/base/*.h"
  "${ROOT}/include/data/dom/*.h"
  "${ROOT}/src/dom/*.cpp")
set(offenders "")
foreach(file IN LISTS model_files)
  file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS includes)
    if(line MATCHES "tinyxml|/xml/|\"xml/")
      list(APPEND offenders "${file}: ${line}")
    endif()
  endforeach()
endforeach()
if(offenders)
  list(JOIN offenders "\n" report)
  message(FATAL_ERROR "The model includes the XML back-end:\n${report}")
endif()
message(STATUS "Checked ${ROOT}: the model includes nothing of the XML back-end")
