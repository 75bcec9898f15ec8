# Finds what tolv_data builds on; a missing piece stops the configure step and names the
# Debian package that brings it.

function(tolv_data_missing what package)
  message(FATAL_ERROR
    "${what} was not found. On Debian or Ubuntu: sudo apt-get install ${package}")
endfunction()

find_package(PkgConfig QUIET)
if(NOT PKG_CONFIG_FOUND)
  tolv_data_missing("pkg-config" "pkgconf")
endif()

pkg_check_modules(TINYXML QUIET IMPORTED_TARGET tinyxml)
if(NOT TINYXML_FOUND)
  tolv_data_missing("TinyXML (pkg-config module tinyxml)" "libtinyxml-dev")
endif()
# The pre-parse walk mirrors TinyXML 2.6's reader; src/dom/xml/tinyxml/TinyXmlVersionCheck.cpp
# says what to re-verify before another release may be accepted here.
if(TINYXML_VERSION VERSION_LESS 2.6 OR NOT TINYXML_VERSION VERSION_LESS 2.7)
  message(FATAL_ERROR "tolv_data needs TinyXML 2.6, found ${TINYXML_VERSION}: the pre-parse "
    "walk in src/dom/xml/tinyxml/Walk.cpp mirrors TinyXML 2.6's reader and must be "
    "re-verified against another release (see src/dom/xml/tinyxml/TinyXmlVersionCheck.cpp)")
endif()

find_package(Boost 1.74 QUIET)
if(NOT Boost_FOUND)
  tolv_data_missing("Boost 1.74 or newer" "libboost-dev")
endif()

# Only the tool writes JSON; the library itself does not depend on it.
if(TOLV_DATA_BUILD_TOOLS)
  find_package(nlohmann_json 3 QUIET)
  if(NOT nlohmann_json_FOUND)
    tolv_data_missing("nlohmann/json 3 (for tolv-xml)" "nlohmann-json3-dev")
  endif()
endif()
