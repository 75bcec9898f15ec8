# `cmake --build build --target docs` writes HTML of the public headers to build/docs/html.
# Without Doxygen there is no docs target and nothing else changes.
find_package(Doxygen QUIET)
if(NOT DOXYGEN_FOUND)
  message(STATUS "Doxygen not found: no docs target (Debian package doxygen)")
  return()
endif()

set(DOXYGEN_PROJECT_NAME "tolv_data")
set(DOXYGEN_PROJECT_NUMBER "${PROJECT_VERSION}")
set(DOXYGEN_PROJECT_BRIEF "${PROJECT_DESCRIPTION}")
set(DOXYGEN_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/docs")
set(DOXYGEN_GENERATE_LATEX NO)
set(DOXYGEN_EXTRACT_ALL NO)
set(DOXYGEN_WARN_IF_UNDOCUMENTED YES)
set(DOXYGEN_STRIP_FROM_PATH "${PROJECT_SOURCE_DIR}/include")
set(DOXYGEN_STRIP_FROM_INC_PATH "${PROJECT_SOURCE_DIR}/include")
set(DOXYGEN_USE_MDFILE_AS_MAINPAGE "${PROJECT_SOURCE_DIR}/README.md")
set(DOXYGEN_PREDEFINED "TOLV_DATA_EXPORT=")
doxygen_add_docs(docs
  "${PROJECT_SOURCE_DIR}/include"
  "${PROJECT_SOURCE_DIR}/README.md"
  COMMENT "Building the API documentation in ${PROJECT_BINARY_DIR}/docs/html")
