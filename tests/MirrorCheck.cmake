# Fails when the code that mirrors TinyXML's reading (src/dom/xml/tinyxml/) is included by
# anything of the XML back-end but the serializer, its load reports, the placing of the copy
# with a DOCTYPE's declarations applied and that of elements from their tags, when it includes anything of the back-end but the text
# buffer it reads and the choice of fast paths (a public header among them), and when a folder
# holds nothing to check.
#   cmake -DROOT=... -P MirrorCheck.cmake
cmake_minimum_required(VERSION 3.20)
set(mirror "${ROOT}/src/dom/xml/tinyxml")
set(backend "${ROOT}/src/dom/xml")
# The back-end's files that may include the mirror.
set(includers XmlSerializer.cpp LoadReporting.h LoadReporting.cpp MalformedDetail.h
  MalformedDetail.cpp DeclaredText.h DeclaredText.cpp ExpandedPlaces.cpp ElementPlaces.cpp
  WellFormedReport.h
  WellFormedReport.cpp)
# What the mirror may include of the back-end beside its own files.
set(beneath PreparedText.h FastPaths.h)

file(GLOB mirror_files "${mirror}/*.h" "${mirror}/*.cpp")
file(GLOB backend_files "${backend}/*.h" "${backend}/*.cpp")
foreach(folder IN ITEMS mirror backend)
  if(NOT ${folder}_files)
    message(FATAL_ERROR "${${folder}} holds no header or source: nothing to check")
  endif()
endforeach()

set(offenders "")
foreach(file IN LISTS mirror_files)
  file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" header "${line}")
    if(NOT EXISTS "${mirror}/${header}" AND NOT header IN_LIST beneath)
      list(APPEND offenders "${file}: ${line}")
    endif()
  endforeach()
  # The library's public headers, named as everyone names them.
  file(STRINGS "${file}" public REGEX "^[ \t]*#[ \t]*include[ \t]*<tolv/")
  foreach(line IN LISTS public)
    list(APPEND offenders "${file}: ${line}")
  endforeach()
endforeach()
foreach(file IN LISTS backend_files)
  get_filename_component(name "${file}" NAME)
  if(NOT name IN_LIST includers)
    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"tinyxml/")
    foreach(line IN LISTS includes)
      list(APPEND offenders "${file}: ${line}")
    endforeach()
  endif()
endforeach()
if(offenders)
  list(JOIN offenders "\n" report)
  message(FATAL_ERROR "The TinyXML mirror's includes cross its folder's edge:\n${report}")
endif()
list(LENGTH mirror_files mirrored)
list(LENGTH backend_files others)
message(STATUS "Checked ${mirrored} files of ${mirror} and ${others} of ${backend}: only the "
  "serializer's side includes the mirror, which includes only the buffer beneath it")
