# Runs LayeringCheck.cmake on small trees made in SCRATCH, each with the result it must give,
# so that the check is seen to fail on a fault and on a tree with nothing to check.
#   cmake -DCHECK=.../LayeringCheck.cmake -DSCRATCH=... -P LayeringCheckTest.cmake
set(clean_model
  "include/base/Vector.h=#include <vector>"
  "include/data/dom/INode.h=#include <tolv/base/Vector.h>"
  "src/dom/ISerializer.cpp=#include \"data/dom/ISerializer.h\"")

# Writes the files FILE=CONTENT of ARGN into a fresh tree `name` and runs the check on it;
# `outcome` is "passes", or "fails" with `reason` a part of what the check says.
function(expect_check name outcome reason)
  set(root "${SCRATCH}/${name}")
  file(REMOVE_RECURSE "${root}")
  file(MAKE_DIRECTORY "${root}")
  foreach(entry IN LISTS ARGN)
    string(FIND "${entry}" "=" at)
    string(SUBSTRING "${entry}" 0 ${at} path)
    math(EXPR at "${at} + 1")
    string(SUBSTRING "${entry}" ${at} -1 content)
    file(WRITE "${root}/${path}" "${content}\n")
  endforeach()
  execute_process(COMMAND "${CMAKE_COMMAND}" -DROOT=${root} -P "${CHECK}"
    RESULT_VARIABLE result OUTPUT_VARIABLE said ERROR_VARIABLE said)
  # CMake wraps what a script says; compare with white space folded.
  string(REGEX REPLACE "[ \t\n]+" " " said "${said}")
  if(outcome STREQUAL "passes" AND NOT result EQUAL 0)
    message(SEND_ERROR "${name}: the check fails on a clean model:\n${said}")
  elseif(outcome STREQUAL "fails")
    string(FIND "${said}" "${reason}" found)
    if(result EQUAL 0)
      message(SEND_ERROR "${name}: the check passes")
    elseif(found EQUAL -1)
      message(SEND_ERROR "${name}: the check fails, but not with '${reason}':\n${said}")
    endif()
  endif()
endfunction()

expect_check(CleanModel passes "" ${clean_model})
expect_check(EmptyTree fails "holds no header or source")
expect_check(NoModelSources fails "src/dom holds no header or source"
  "include/base/Vector.h=#include <vector>"
  "include/data/dom/INode.h=#include <tolv/base/Vector.h>")
expect_check(ModelHeaderIncludesTinyXml fails "include/data/dom/INode.h: #include <tinyxml.h>"
  ${clean_model} "include/data/dom/INode.h=#include <tinyxml.h>")
expect_check(ModelSourceIncludesTheBackEnd fails "src/dom/ISerializer.cpp:"
  ${clean_model} "src/dom/ISerializer.cpp=  #  include \"xml/XmlNode.h\"")
expect_check(BaseIncludesAnXmlHeader fails "include/base/Vector.h:"
  ${clean_model} "include/base/Vector.h=#include <tolv/data/dom/xml/XmlNode.h>")
