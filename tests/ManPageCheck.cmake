# Fails unless the manual page of tolv-xml lists as its options exactly the options that
# `tolv-xml --help` lists, and has its NAME line. From the troff source, the terms of the
# OPTIONS section are compared with the terms of the help's list; with MAN, the page is read
# as `man -l` shows it (which fails on a page man cannot format) and every option the page
# names anywhere is compared with those the help names.
#   cmake -DTOOL=... -DPAGE=tolv-xml.1[.gz] [-DMAN=/usr/bin/man] -P ManPageCheck.cmake
cmake_minimum_required(VERSION 3.20)

execute_process(COMMAND "${TOOL}" --help OUTPUT_VARIABLE help RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${TOOL} --help failed: ${result}")
endif()

if(MAN)
  # No hyphenation, so that no option is broken across lines; ASCII dashes.
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env LC_ALL=C MANWIDTH=100 MANPAGER=cat
      "${MAN}" --nh --nj -l "${PAGE}"
    OUTPUT_VARIABLE page ERROR_VARIABLE errors RESULT_VARIABLE result)
  if(NOT result EQUAL 0 OR NOT errors STREQUAL "")
    message(FATAL_ERROR "man -l ${PAGE} failed (${result}): ${errors}")
  endif()
  # Bold and underlined letters, should man keep them, are drawn by backspacing.
  string(ASCII 8 backspace)
  string(REGEX REPLACE ".${backspace}" "" page "${page}")
else()
  file(READ "${PAGE}" page)
  string(REGEX REPLACE "\\\\f[BIR]" "" page "${page}")
  string(REPLACE "\\-" "-" page "${page}")
  string(REPLACE "\\&" "" page "${page}")
  string(REPLACE "\\e" "\\" page "${page}")
  # The item terms alone: the line after each .TP or .PP of the OPTIONS section.
  string(REGEX REPLACE ".*\n\\.SH OPTIONS\n" "" options_section "${page}")
  string(REGEX REPLACE "\n\\.SH .*" "" options_section "${options_section}")
  string(REGEX MATCHALL "\\.(TP|PP)\n[^\n]*" terms "${options_section}")
  list(JOIN terms "\n" terms)
endif()
if(NOT page MATCHES "NAME\n *tolv-xml - [a-z]")
  message(FATAL_ERROR "${PAGE} has no NAME line 'tolv-xml - ...':\n${page}")
endif()

# Every -x and --word that stands on its own, in order of first appearance.
function(options_of variable text)
  # Brackets and semicolons would bend CMake's lists; they are no part of an option.
  string(REGEX REPLACE "[][;\n]" " " text "${text}")
  string(REGEX MATCHALL "(^|[^A-Za-z0-9-])(-[a-zA-Z]|--[a-z][a-z-]*)" found "${text}")
  set(options "")
  foreach(match IN LISTS found)
    string(REGEX MATCH "-.*" match "${match}")
    list(APPEND options "${match}")
  endforeach()
  list(REMOVE_DUPLICATES options)
  list(SORT options)
  set(${variable} "${options}" PARENT_SCOPE)
endfunction()

if(MAN)
  options_of(help_options "${help}")
else()
  string(REGEX MATCHALL "\n  [^ ][^\n]*" help_items "${help}")
  set(help_terms "")
  foreach(item IN LISTS help_items)
    string(REGEX REPLACE "^\n  ([^ ]+( [^ ]+)*).*" "\\1" term "${item}")
    string(APPEND help_terms "${term}\n")
  endforeach()
  options_of(help_options "${help_terms}")
  set(page "${terms}")
endif()
options_of(page_options "${page}")
if(NOT help_options MATCHES "--help")
  message(FATAL_ERROR "No options found in ${TOOL} --help: ${help_options}")
endif()
if(NOT help_options STREQUAL page_options)
  message(FATAL_ERROR "The options differ.\n--help:   ${help_options}\n${PAGE}: ${page_options}")
endif()
message(STATUS "${PAGE} names the options of --help: ${page_options}")
