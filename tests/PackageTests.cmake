# The package as a consumer sees it: install into a scratch prefix, then build and run the
# consumer in examples/consumer through find_package and through pkg-config. Everything
# stays inside the build tree and needs no network.

# A scratch prefix holds the whole package only when its folders are below the prefix, and a
# consumer built without libFuzzer's coverage cannot link a library that carries it.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}"
    OR IS_ABSOLUTE "${CMAKE_INSTALL_BINDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_DOCDIR}"
    OR IS_ABSOLUTE "${CMAKE_INSTALL_MANDIR}")
  message(STATUS "No package tests: they need CMAKE_INSTALL_*DIR relative to the prefix")
  return()
endif()
if(TOLV_DATA_FUZZ)
  message(STATUS "No package tests in a TOLV_DATA_FUZZ build")
  return()
endif()
set(package_prefix "${CMAKE_CURRENT_BINARY_DIR}/package/prefix")
set(consumer_source "${PROJECT_SOURCE_DIR}/examples/consumer")
set(consumer_input "${PROJECT_SOURCE_DIR}/examples/catalog.xml")

set(installed_man_page "")
if(TARGET tolv-xml)
  set(installed_man_page "${CMAKE_INSTALL_MANDIR}/man1/tolv-xml.1")
endif()
add_test(NAME PackageInstall
  COMMAND "${CMAKE_COMMAND}" -DBUILD_DIR=${PROJECT_BINARY_DIR} -DPREFIX=${package_prefix}
    -DLIBDIR=${CMAKE_INSTALL_LIBDIR} -DDOCDIR=${CMAKE_INSTALL_DOCDIR}
    -DMANPAGE=${installed_man_page}
    -P "${CMAKE_CURRENT_SOURCE_DIR}/PackageInstall.cmake")
set_tests_properties(PackageInstall PROPERTIES FIXTURES_SETUP TolvDataPackage)

# Builds examples/consumer in build/tests/package/FOLDER with the one option that tells it
# where to find the package, then runs it.
function(tolv_data_add_consumer_test name folder find_option)
  add_test(NAME ${name}
    COMMAND "${CMAKE_CTEST_COMMAND}" --build-and-test
      "${consumer_source}" "${CMAKE_CURRENT_BINARY_DIR}/package/${folder}"
      --build-generator "${CMAKE_GENERATOR}"
      --build-options "${find_option}"
        "-DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER}"
        -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
      --test-command consumer "${consumer_input}")
endfunction()

tolv_data_add_consumer_test(PackageFindPackage find-package
  "-DCMAKE_PREFIX_PATH=${package_prefix}")
set_tests_properties(PackageFindPackage PROPERTIES FIXTURES_REQUIRED TolvDataPackage)

if(PKG_CONFIG_EXECUTABLE)
  if(BUILD_SHARED_LIBS)
    set(package_static OFF)
  else()
    set(package_static ON)
  endif()
  add_test(NAME PackagePkgConfig
    COMMAND "${CMAKE_COMMAND}" -DPREFIX=${package_prefix} -DLIBDIR=${CMAKE_INSTALL_LIBDIR}
      -DCXX=${CMAKE_CXX_COMPILER} -DPKG_CONFIG=${PKG_CONFIG_EXECUTABLE}
      -DSOURCE=${consumer_source}/consumer.cpp
      -DOUTPUT=${CMAKE_CURRENT_BINARY_DIR}/package/pkg-config-consumer
      -DINPUT=${consumer_input} -DSTATIC=${package_static}
      -P "${CMAKE_CURRENT_SOURCE_DIR}/PackagePkgConfig.cmake")
  set_tests_properties(PackagePkgConfig PROPERTIES FIXTURES_REQUIRED TolvDataPackage)
endif()

# The installed tool finds the installed library from its own place. Where the library goes
# to a folder the loader searches anyway (as a Debian package's build configures it), the tool
# has no run path, so in the scratch prefix it is shown the library's folder.
if(TARGET tolv-xml)
  if(TOLV_DATA_INSTALL_RPATH STREQUAL "")
    set(installed_tool_environment "LD_LIBRARY_PATH=${package_prefix}/${CMAKE_INSTALL_LIBDIR}")
  else()
    set(installed_tool_environment "LD_LIBRARY_PATH=")
  endif()
  add_test(NAME PackageInstalledTool
    COMMAND "${package_prefix}/${CMAKE_INSTALL_BINDIR}/tolv-xml" --check "${consumer_input}")
  set_tests_properties(PackageInstalledTool PROPERTIES
    FIXTURES_REQUIRED TolvDataPackage
    ENVIRONMENT "${installed_tool_environment}")
  # The installed manual page as man shows it; man-db is not everywhere (container images
  # leave it out), and scripts/package, which installs it, checks the page of the package.
  find_program(TOLV_DATA_MAN man)
  if(TOLV_DATA_MAN)
    add_test(NAME PackageManPage
      COMMAND "${CMAKE_COMMAND}" -DTOOL=${package_prefix}/${CMAKE_INSTALL_BINDIR}/tolv-xml
        -DPAGE=${package_prefix}/${installed_man_page} -DMAN=${TOLV_DATA_MAN}
        -P "${CMAKE_CURRENT_SOURCE_DIR}/ManPageCheck.cmake")
    set_tests_properties(PackageManPage PROPERTIES
      FIXTURES_REQUIRED TolvDataPackage
      ENVIRONMENT "${installed_tool_environment}")
  endif()
endif()

# A consumer may also use the build tree itself, without installing.
tolv_data_add_consumer_test(PackageBuildTree build-tree "-Dtolv_data_DIR=${PROJECT_BINARY_DIR}")

if(BUILD_SHARED_LIBS AND CMAKE_NM)
  add_test(NAME ExportedSymbols
    COMMAND "${CMAKE_COMMAND}" -DNM=${CMAKE_NM} -DLIBRARY=$<TARGET_FILE:tolv_data>
      -P "${CMAKE_CURRENT_SOURCE_DIR}/ExportedSymbols.cmake")
endif()

get_property(package_tests DIRECTORY PROPERTY TESTS)
foreach(test IN ITEMS PackageInstall PackageFindPackage PackagePkgConfig PackageInstalledTool
    PackageManPage PackageBuildTree ExportedSymbols)
  if(test IN_LIST package_tests)
    set_tests_properties(${test} PROPERTIES LABELS package)
  endif()
endforeach()
