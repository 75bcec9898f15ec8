# Fails when the shared library exports anything of ours beyond its five boundary classes, or
# does not export each of them (as a library that exports nothing would).
#   cmake -DNM=... -DLIBRARY=... -P ExportedSymbols.cmake
#
# Others' symbols may appear only as weak ones (V, W, u). What shows up is the type
# information and vtables of classes that Boost declares BOOST_SYMBOL_VISIBLE on purpose:
# its exceptions (bad_get, bad_function_call, boost::exception, wrapexcept<>), so that one
# thrown in one binary is caught by type in another, and sp_counted_base, the base of
# shared_ptr's control blocks. Every binary that uses them carries a weak copy and the
# dynamic loader keeps one. A strong symbol of someone else's would mean we compiled their
# code into our interface.
execute_process(COMMAND "${NM}" -DC --defined-only "${LIBRARY}"
  OUTPUT_VARIABLE listing RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${NM} -DC --defined-only ${LIBRARY} failed")
endif()
string(REPLACE "\n" ";" lines "${listing}")

set(boundary
  "tolv::data::dom::(INode|ISerializer|xml::XmlNode|xml::XmlSerializer|xml::Path)(::|$)")
set(prefixes "typeinfo name for |typeinfo for |vtable for |VTT for |non-virtual thunk to |virtual thunk to |guard variable for ")
set(offenders "")
set(exported "")
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^[0-9a-f]+ ([A-Za-z]) (.*)$")
    continue()
  endif()
  set(kind "${CMAKE_MATCH_1}")
  set(symbol "${CMAKE_MATCH_2}")
  set(subject "${symbol}")
  if(symbol MATCHES "^(${prefixes})(.*)$")
    set(subject "${CMAKE_MATCH_2}")
  endif()
  if(subject MATCHES "^tolv::")
    if(subject MATCHES "^${boundary}")
      list(APPEND exported "${CMAKE_MATCH_1}")
    else()
      list(APPEND offenders "${kind} ${symbol}")
    endif()
  elseif(NOT kind MATCHES "^[VWu]$")
    list(APPEND offenders "${kind} ${symbol}")
  endif()
endforeach()
foreach(class IN ITEMS INode ISerializer xml::XmlNode xml::XmlSerializer xml::Path)
  list(FIND exported "${class}" at)
  if(at EQUAL -1)
    list(APPEND offenders "nothing of tolv::data::dom::${class}")
  endif()
endforeach()
if(offenders)
  list(JOIN offenders "\n  " report)
  message(FATAL_ERROR "${LIBRARY} does not export exactly its five boundary classes:\n  ${report}")
endif()
message(STATUS "${LIBRARY} exports INode, ISerializer, XmlNode, XmlSerializer and Path only")
