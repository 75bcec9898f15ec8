# Fails when a header or source of the format-independent model includes TinyXML or anything
# of the XML back-end, and when one of the model's folders holds nothing to check: a folder
# that moved or a pattern that no longer matches must not pass as a clean model. The model's
# folders are read with every subfolder but the back-end's own, xml/ right below them.
#   cmake -DROOT=... -P LayeringCheck.cmake
set(model_folders include/base include/data/dom src/dom)
set(offenders "")
set(checked 0)
foreach(folder IN LISTS model_folders)
  file(GLOB_RECURSE found RELATIVE "${ROOT}/${folder}" "${ROOT}/${folder}/*.h"
    "${ROOT}/${folder}/*.cpp")
  list(FILTER found EXCLUDE REGEX "^xml/")
  list(TRANSFORM found PREPEND "${ROOT}/${folder}/" OUTPUT_VARIABLE files)
  if(NOT files)
    message(FATAL_ERROR "${ROOT}/${folder} holds no header or source: nothing to check")
  endif()
  foreach(file IN LISTS files)
    math(EXPR checked "${checked} + 1")
    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS includes)
      if(line MATCHES "tinyxml|/xml/|\"xml/")
        list(APPEND offenders "${file}: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()
if(offenders)
  list(JOIN offenders "\n" report)
  message(FATAL_ERROR "The model includes the XML back-end:\n${report}")
endif()
message(STATUS "Checked ${checked} files of ${ROOT}: the model includes nothing of the XML "
  "back-end")
