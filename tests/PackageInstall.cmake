# Installs the build tree into a fresh scratch prefix.
#   cmake -DBUILD_DIR=... -DPREFIX=... -DLIBDIR=... -DDOCDIR=... [-DMANPAGE=...]
#         -P PackageInstall.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
  OUTPUT_QUIET RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install ${BUILD_DIR} --prefix ${PREFIX} failed: ${result}")
endif()
foreach(expected
    include/tolv/data/dom/xml/XmlSerializer.h
    include/tolv/data/Export.h
    include/tolv/base/SharedPtr.h
    ${LIBDIR}/pkgconfig/tolv_data.pc
    ${LIBDIR}/cmake/tolv_data/tolv_dataConfig.cmake
    ${LIBDIR}/cmake/tolv_data/tolv_dataConfigVersion.cmake
    ${DOCDIR}/LICENSE
    ${MANPAGE})
  if(NOT EXISTS "${PREFIX}/${expected}")
    message(FATAL_ERROR "The installed package lacks ${expected}")
  endif()
endforeach()

# The CMake target, like the .pc file, hands a consumer <prefix>/include and no folder below it.
file(STRINGS "${PREFIX}/${LIBDIR}/cmake/tolv_data/tolv_dataTargets.cmake" include_lines
  REGEX "INTERFACE_INCLUDE_DIRECTORIES")
if(NOT include_lines MATCHES "^ *INTERFACE_INCLUDE_DIRECTORIES \"\\\${_IMPORT_PREFIX}/include\"$")
  message(FATAL_ERROR "tolv::data names other include folders than <prefix>/include: ${include_lines}")
endif()
