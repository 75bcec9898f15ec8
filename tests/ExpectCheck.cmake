# expect_check(): runs the structural check CHECK on a small tree made in SCRATCH, with the
# result it must give. Included by the scripts that test such checks, so that each check is
# seen to fail on a fault and on a tree with nothing to check.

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
    message(SEND_ERROR "${name}: the check fails on a clean tree:\n${said}")
  elseif(outcome STREQUAL "fails")
    string(FIND "${said}" "${reason}" found)
    if(result EQUAL 0)
      message(SEND_ERROR "${name}: the check passes")
    elseif(found EQUAL -1)
      message(SEND_ERROR "${name}: the check fails, but not with '${reason}':\n${said}")
    endif()
  endif()
endfunction()
