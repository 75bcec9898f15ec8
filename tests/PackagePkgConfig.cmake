# Builds and runs the consumer with nothing but the compiler and what pkg-config says about
# the installed tolv_data, and once more with -I<prefix>/include as its only include folder.
#   cmake -DPREFIX=... -DLIBDIR=... -DCXX=... -DPKG_CONFIG=... -DSOURCE=... -DOUTPUT=...
#         -DINPUT=... -DSTATIC=ON|OFF -P PackagePkgConfig.cmake
# A static library hands TinyXML's module on; a shared one must need no module but its own
# (the -dev package brings no other), so then pkg-config sees the package's folder alone.
if(STATIC)
  set(static --static)
  set(ENV{PKG_CONFIG_PATH} "${PREFIX}/${LIBDIR}/pkgconfig")
else()
  set(ENV{PKG_CONFIG_LIBDIR} "${PREFIX}/${LIBDIR}/pkgconfig")
  unset(ENV{PKG_CONFIG_PATH})
endif()

function(ask_pkg_config variable)
  execute_process(COMMAND "${PKG_CONFIG}" ${static} ${ARGN} tolv_data
    OUTPUT_VARIABLE answer OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "pkg-config ${ARGN} tolv_data failed")
  endif()
  separate_arguments(answer UNIX_COMMAND "${answer}")
  set(${variable} "${answer}" PARENT_SCOPE)
endfunction()

ask_pkg_config(cflags --cflags)
ask_pkg_config(libs --libs)
ask_pkg_config(libdir --variable=libdir)

execute_process(COMMAND "${CXX}" -std=c++17 ${cflags} "${SOURCE}" -o "${OUTPUT}" ${libs}
    "-Wl,-rpath,${libdir}"
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Compiling the consumer with the flags of pkg-config failed")
endif()
# The one include folder a consumer needs is <prefix>/include, and pkg-config names no other.
set(include_folders "")
foreach(flag IN LISTS cflags)
  if(flag MATCHES "^-I(.*)")
    cmake_path(SET folder NORMALIZE "${CMAKE_MATCH_1}")
    list(APPEND include_folders "${folder}")
  endif()
endforeach()
if(NOT include_folders STREQUAL "${PREFIX}/include")
  message(FATAL_ERROR "pkg-config --cflags names ${include_folders}, not ${PREFIX}/include alone")
endif()
set(alone_flags "-I${PREFIX}/include")
if(STATIC)
  list(APPEND alone_flags -DTOLV_DATA_STATIC_DEFINE)
endif()
execute_process(COMMAND "${CXX}" -std=c++17 ${alone_flags} "${SOURCE}" -o "${OUTPUT}-include-alone"
    ${libs} "-Wl,-rpath,${libdir}"
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "The consumer does not compile with -I${PREFIX}/include alone")
endif()
execute_process(COMMAND "${OUTPUT}-include-alone" "${INPUT}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "The consumer built with -I${PREFIX}/include alone failed: ${result}")
endif()

execute_process(COMMAND "${OUTPUT}" "${INPUT}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "The consumer built through pkg-config failed: ${result}")
endif()
