# Installs tolv_data as a package: headers under include/tolv/ (keeping the in-tree folders),
# the library, a CMake config package (tolv::data), a pkg-config file and the licence;
# tools/ installs tolv-xml and its manual page. The same config also works from the build
# tree. Consumers get include/ alone and write <tolv/data/dom/xml/XmlSerializer.h>.

include(CMakePackageConfigHelpers)

# Installed programs find the installed library from their own place, unless it goes to a
# folder the dynamic loader searches anyway (/usr/lib/x86_64-linux-gnu for a Debian package).
set(TOLV_DATA_INSTALL_RPATH "")
if(NOT "${CMAKE_INSTALL_FULL_LIBDIR}" IN_LIST CMAKE_CXX_IMPLICIT_LINK_DIRECTORIES)
  file(RELATIVE_PATH bin_to_lib "${CMAKE_INSTALL_FULL_BINDIR}" "${CMAKE_INSTALL_FULL_LIBDIR}")
  set(TOLV_DATA_INSTALL_RPATH "$ORIGIN/${bin_to_lib}")
endif()

set(TOLV_DATA_INSTALL_CMAKEDIR "${CMAKE_INSTALL_LIBDIR}/cmake/tolv_data"
  CACHE STRING "Where the CMake config package of tolv_data is installed")

target_include_directories(tolv_data PUBLIC "$<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>")
set_target_properties(tolv_data PROPERTIES EXPORT_NAME data)

install(TARGETS tolv_data EXPORT tolv_dataTargets
  ARCHIVE DESTINATION "${CMAKE_INSTALL_LIBDIR}"
  LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}"
  RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(DIRECTORY "${PROJECT_SOURCE_DIR}/include/"
  DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}/tolv"
  FILES_MATCHING PATTERN "*.h")
install(FILES "${PROJECT_BINARY_DIR}/include/tolv/data/Export.h"
  DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}/tolv/data")

install(FILES "${PROJECT_SOURCE_DIR}/LICENSE" DESTINATION "${CMAKE_INSTALL_DOCDIR}")

install(EXPORT tolv_dataTargets
  NAMESPACE tolv::
  DESTINATION "${TOLV_DATA_INSTALL_CMAKEDIR}")
export(EXPORT tolv_dataTargets
  NAMESPACE tolv::
  FILE "${PROJECT_BINARY_DIR}/tolv_dataTargets.cmake")

# A static library passes TinyXML on to its consumers' link; a shared one keeps it inside.
if(BUILD_SHARED_LIBS)
  set(TOLV_DATA_NEEDS_TINYXML OFF)
else()
  set(TOLV_DATA_NEEDS_TINYXML ON)
endif()
configure_package_config_file("${CMAKE_CURRENT_LIST_DIR}/tolv_dataConfig.cmake.in"
  "${PROJECT_BINARY_DIR}/tolv_dataConfig.cmake"
  INSTALL_DESTINATION "${TOLV_DATA_INSTALL_CMAKEDIR}")
# While the version is 0.x, a minor release may break the interface.
write_basic_package_version_file("${PROJECT_BINARY_DIR}/tolv_dataConfigVersion.cmake"
  COMPATIBILITY SameMinorVersion)
install(FILES
    "${PROJECT_BINARY_DIR}/tolv_dataConfig.cmake"
    "${PROJECT_BINARY_DIR}/tolv_dataConfigVersion.cmake"
  DESTINATION "${TOLV_DATA_INSTALL_CMAKEDIR}")

# The .pc file finds its prefix from its own place, so an installed tree can be moved and
# `cmake --install --prefix` needs no new configure. A folder given as an absolute path does
# not move with the prefix, so then the file names the folders as they were configured.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(TOLV_DATA_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
  set(TOLV_DATA_PC_LIBDIR "${CMAKE_INSTALL_FULL_LIBDIR}")
  set(TOLV_DATA_PC_INCLUDEDIR "${CMAKE_INSTALL_FULL_INCLUDEDIR}")
else()
  file(RELATIVE_PATH pc_to_prefix "/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/")
  string(REGEX REPLACE "/$" "" pc_to_prefix "${pc_to_prefix}")
  set(TOLV_DATA_PC_PREFIX "\${pcfiledir}/${pc_to_prefix}")
  set(TOLV_DATA_PC_LIBDIR "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
  set(TOLV_DATA_PC_INCLUDEDIR "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
endif()
# A shared library names TinyXML itself, so its consumers need no TinyXML module: pkg-config
# would ask for the Requires.private ones even for --cflags, and the -dev package does not
# depend on libtinyxml-dev.
if(BUILD_SHARED_LIBS)
  set(TOLV_DATA_PC_CFLAGS "")
  set(TOLV_DATA_PC_REQUIRES "")
else()
  set(TOLV_DATA_PC_CFLAGS " -DTOLV_DATA_STATIC_DEFINE")
  set(TOLV_DATA_PC_REQUIRES "Requires.private: tinyxml\n")
endif()
configure_file("${CMAKE_CURRENT_LIST_DIR}/tolv_data.pc.in"
  "${PROJECT_BINARY_DIR}/tolv_data.pc" @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/tolv_data.pc"
  DESTINATION "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
