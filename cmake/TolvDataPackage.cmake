# `cpack -G DEB` in a build tree makes one Debian package of what `cmake --install` installs:
# the library, its headers, tolv-xml, the CMake and pkg-config files and the licence. Only a
# top-level build includes this; a parent project packages itself.
set(CPACK_PACKAGE_NAME "tolv-data")
set(CPACK_PACKAGE_VENDOR "the tolv_data authors")
set(CPACK_PACKAGE_CONTACT "the tolv_data authors" CACHE STRING
  "Maintainer named in the Debian package")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
  "tolv_data reads XML files and texts through TinyXML into a tree of nodes behind small, "
  "format-independent C++ interfaces, with notifications while a document loads. The "
  "package holds the library, its headers, CMake and pkg-config files, and the tool "
  "tolv-xml.")
list(JOIN CPACK_PACKAGE_DESCRIPTION "" CPACK_PACKAGE_DESCRIPTION)
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "libdevel")
# dpkg-shlibdeps derives the run-time dependencies (libtinyxml2.6.2v5, the C++ run-time)
# from the binaries; the headers need Boost's, and a static library passes TinyXML on.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libboost-dev (>= 1.74)")
if(NOT BUILD_SHARED_LIBS)
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", libtinyxml-dev (>= 2.6), libtinyxml-dev (<< 2.7)")
endif()

set(CPACK_PRE_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/TolvDataDebCopyright.cmake")

include(CPack)
