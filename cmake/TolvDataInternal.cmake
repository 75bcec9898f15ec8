# Private code built once and linked by everything that needs it; never installed.
#   tolv_data_pre_parse           the pre-parse code, all that is done to a text before TinyXML
#                                 parses it: the text TinyXML is given (src/dom/xml/
#                                 PreparedText.cpp), the transcoding of UTF-16 and UTF-32
#                                 (Transcoding.cpp), the copy with a DOCTYPE's declarations
#                                 applied (InternalSubset.cpp, EntityExpansion.cpp,
#                                 ExpandedValues.cpp, ExpandedPlaces.cpp), the places of
#                                 elements counted from their tags (ElementPlaces.cpp), the
#                                 check for XML's rules (wellformed/) and the code that
#                                 mirrors TinyXML's reading (tinyxml/: the pre-parse walk, the
#                                 line and column count), linked by the library, the tests that
#                                 look inside them, the fuzz targets and the benchmarks; include
#                                 "PreparedText.h", "Transcoding.h" and
#                                 "tinyxml/TinyXmlReading.h".
#   tolv_data_differential_check  the comparison of the library with TinyXML's own document
#                                 (tests/dom/xml/DifferentialCheck.cpp, over the document that
#                                 DifferentialReference.cpp builds), shared by the tests and
#                                 the fuzz targets; include "DifferentialCheck.h".
# They are object libraries: a program that links one directly gets its objects; the library
# takes the pre-parse code's objects among its sources.

function(tolv_data_add_internal name)
  add_library(${name} OBJECT ${ARGN})
  target_compile_features(${name} PUBLIC cxx_std_17)
  set_target_properties(${name} PROPERTIES
    CXX_EXTENSIONS OFF
    POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  tolv_data_apply_warnings(${name})
endfunction()

tolv_data_add_internal(tolv_data_pre_parse
  "${PROJECT_SOURCE_DIR}/src/dom/xml/ElementPlaces.cpp"
  "${PROJECT_SOURCE_DIR}/src/dom/xml/EntityExpansion.cpp"
  "${PROJECT_SOURCE_DIR}/src/dom/xml/ExpandedPlaces.cpp"
  "${PROJECT_SOURCE_DIR}/src/dom/xml/ExpandedValues.cpp"
  "${PROJECT_SOURCE_DIR}/src/dom/xml/InternalSubset.cpp"
  "${PROJECT_SOURCE_DIR}/src/dom/xml/PreparedText.cpp"
  "${PROJECT_SOURCE_DIR}/src/dom/xml/Transcoding.cpp"
  "${PROJECT_SOURCE_DIR}/src/dom/xml/tinyxml/ByteClasses.cpp"
  "${PROJECT_SOURCE_DIR}/src/dom/xml/tinyxml/Doctype.cpp"
  "${PROJECT_SOURCE_DIR}/src/dom/xml/tinyxml/Entity.cpp"
  "${PROJECT_SOURCE_DIR}/src/dom/xml/tinyxml/StampCount.cpp"
  "${PROJECT_SOURCE_DIR}/src/dom/xml/tinyxml/TinyXmlReading.cpp"
  "${PROJECT_SOURCE_DIR}/src/dom/xml/tinyxml/TinyXmlVersionCheck.cpp"
  "${PROJECT_SOURCE_DIR}/src/dom/xml/tinyxml/Utf8Validity.cpp"
  "${PROJECT_SOURCE_DIR}/src/dom/xml/tinyxml/Walk.cpp"
  "${PROJECT_SOURCE_DIR}/src/dom/xml/tinyxml/WalkSkip.cpp"
  "${PROJECT_SOURCE_DIR}/src/dom/xml/wellformed/Checker.cpp"
  "${PROJECT_SOURCE_DIR}/src/dom/xml/wellformed/Content.cpp"
  "${PROJECT_SOURCE_DIR}/src/dom/xml/wellformed/Document.cpp"
  "${PROJECT_SOURCE_DIR}/src/dom/xml/wellformed/Dtd.cpp"
  "${PROJECT_SOURCE_DIR}/src/dom/xml/wellformed/FastTags.cpp"
  "${PROJECT_SOURCE_DIR}/src/dom/xml/wellformed/DtdModels.cpp")
target_include_directories(tolv_data_pre_parse PUBLIC "${PROJECT_SOURCE_DIR}/src/dom/xml")
target_link_libraries(tolv_data_pre_parse PRIVATE PkgConfig::TINYXML)
# The walk, the count that lets small texts skip it and the buffer have fast paths for SSE2
# and glibc and portable code for other platforms (src/dom/xml/FastPaths.h chooses); this
# builds the portable code here, where the tests can hold it against TinyXML.
option(TOLV_DATA_PORTABLE "Build the walk and its count without their SSE2 and glibc fast paths"
  OFF)
if(TOLV_DATA_PORTABLE)
  target_compile_definitions(tolv_data_pre_parse PRIVATE TOLV_DATA_PORTABLE)
endif()

if(TOLV_DATA_BUILD_TESTS OR TOLV_DATA_FUZZ)
  tolv_data_add_internal(tolv_data_differential_check
    "${PROJECT_SOURCE_DIR}/tests/dom/xml/DifferentialCheck.cpp"
    "${PROJECT_SOURCE_DIR}/tests/dom/xml/DifferentialReference.cpp")
  target_include_directories(tolv_data_differential_check
    PUBLIC "${PROJECT_SOURCE_DIR}/tests/dom/xml")
  target_link_libraries(tolv_data_differential_check
    PUBLIC tolv::data tolv_data_pre_parse PkgConfig::TINYXML)
endif()
