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
# Read through the tolv/ link of the build tree, so that the pages name each header as a
# consumer includes it (<tolv/data/dom/xml/XmlSerializer.h>).
set(DOXYGEN_STRIP_FROM_PATH "${PROJECT_BINARY_DIR}/prefixed")
set(DOXYGEN_STRIP_FROM_INC_PATH "${PROJECT_BINARY_DIR}/prefixed")
set(DOXYGEN_PREDEFINED "TOLV_DATA_EXPORT=")
set(DOXYGEN_QUIET YES)
# With TOLV_DATA_WERROR a warning (an undocumented member, a broken reference) fails the docs
# target, after Doxygen has named every one.
if(TOLV_DATA_WERROR)
  set(DOXYGEN_WARN_AS_ERROR FAIL_ON_WARNINGS)
endif()
set(DOXYGEN_DISTRIBUTE_GROUP_DOC YES)
# The main page points into the API; README.md is written for a Markdown viewer (its links to
# headings and some of its code spans are not Doxygen's), so it is not the main page.
set(docs_main_page "${PROJECT_BINARY_DIR}/docs-main-page.md")
file(CONFIGURE OUTPUT "${docs_main_page}" CONTENT [[
# tolv_data @PROJECT_VERSION@

@PROJECT_DESCRIPTION@.

Clients create a tolv::data::dom::xml::XmlSerializer, may connect slots to its two parse
notifications (tolv::data::dom::ISerializer), load a file or a text, and walk the tree from the
document node through tolv::data::dom::INode, or select from it with a
tolv::data::dom::xml::Path. The README of the source tree says how to build, install and use
the library and its tool.
]] @ONLY)
set(DOXYGEN_USE_MDFILE_AS_MAINPAGE "${docs_main_page}")
doxygen_add_docs(docs "${PROJECT_BINARY_DIR}/prefixed/tolv" "${docs_main_page}"
  COMMENT "Building the API documentation in ${PROJECT_BINARY_DIR}/docs/html")
