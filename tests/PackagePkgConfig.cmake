# Builds and runs the consumer with nothing but the compiler and what pkg-config says about
# the installed tolv_data.
#   cmake -DPREFIX=... -DLIBDIR=... -DCXX=... -DPKG_CONFIG=... -DSOURCE=... -DOUTPUT=...
#         -DINPUT=... -DSTATIC=ON|OFF -P PackagePkgConfig.cmake
set(ENV{PKG_CONFIG_PATH} "${PREFIX}/${LIBDIR}/pkgconfig")
if(STATIC)
  set(static --static)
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
# Code written against the include path without tolv/ still compiles.
file(WRITE "${OUTPUT}-older-include.cpp" "#include <data/dom/xml/XmlSerializer.h>\n")
execute_process(COMMAND "${CXX}" -std=c++17 -fsyntax-only ${cflags} "${OUTPUT}-older-include.cpp"
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "<data/dom/xml/XmlSerializer.h> no longer compiles with pkg-config's flags")
endif()

execute_process(COMMAND "${OUTPUT}" "${INPUT}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "The consumer built through pkg-config failed: ${result}")
endif()
