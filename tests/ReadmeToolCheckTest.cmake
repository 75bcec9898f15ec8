# Runs ReadmeToolCheck.cmake on small READMEs made in SCRATCH, with a stand-in for the tool
# that prints its arguments and exits with the status its first argument names, so that the
# check is seen to fail on wrong output, on a wrong exit status and on a README without a
# command.
#   cmake -DCHECK=.../ReadmeToolCheck.cmake -DSCRATCH=... -P ReadmeToolCheckTest.cmake
file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")
set(tool "${SCRATCH}/tool")
file(WRITE "${tool}" "#!/bin/sh\necho \"said $*\"\nexit \"$1\"\n")
file(CHMOD "${tool}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

# Writes the lines of ARGN as a README's console block and runs the check on it; `outcome`
# is "passes", or "fails" with `reason` a part of what the check says.
function(expect_readme name outcome reason)
  list(JOIN ARGN "\n" block)
  set(readme "${SCRATCH}/${name}.md")
  file(WRITE "${readme}" "Some words.\n\n```console\n${block}\n```\n")
  execute_process(COMMAND "${CMAKE_COMMAND}" -DREADME=${readme} -DTOOL=${tool}
    -DROOT=${SCRATCH} -P "${CHECK}"
    RESULT_VARIABLE result OUTPUT_VARIABLE said ERROR_VARIABLE said)
  string(REGEX REPLACE "[ \t\n]+" " " said "${said}")
  string(FIND "${said}" "${reason}" found)
  if(outcome STREQUAL "passes" AND NOT result EQUAL 0)
    message(SEND_ERROR "${name}: the check fails on a true README:\n${said}")
  elseif(outcome STREQUAL "fails" AND result EQUAL 0)
    message(SEND_ERROR "${name}: the check passes")
  elseif(outcome STREQUAL "fails" AND found EQUAL -1)
    message(SEND_ERROR "${name}: the check fails, but not with '${reason}':\n${said}")
  endif()
endfunction()

expect_readme(TrueOutputs passes ""
  "$ tolv-xml 0 a" "said 0 a" "$ tolv-xml 2 b" "said 2 b" "$ echo $?" "2")
expect_readme(WrongOutput fails "printed (exit status 0): said 0 a"
  "$ tolv-xml 0 a" "said 0 b")
expect_readme(FailureShownAsSuccess fails "README (exit status 0): said 1 a"
  "$ tolv-xml 1 a" "said 1 a")
expect_readme(WrongExitStatus fails "README (exit status 1): said 2 a"
  "$ tolv-xml 2 a" "said 2 a" "$ echo $?" "1")
expect_readme(NoCommand fails "shows no tolv-xml command" "$ ls")
