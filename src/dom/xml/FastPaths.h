#ifndef TOLV_DATA_SRC_DOM_XML_FASTPATHS_H
#define TOLV_DATA_SRC_DOM_XML_FASTPATHS_H

// Which fast paths this build takes. With TOLV_DATA_PORTABLE the code for platforms without
// SSE2 or glibc is built in their place, so that it is compiled and tested on this platform
// too. TOLV_DATA_PORTABLE is defined for the sources of the internal target alone
// (cmake/TolvDataInternal.cmake), so this header, and every header whose code or layout
// depends on it, is included by those sources only. A C++ library header comes first: it is
// what defines __GLIBC__.
#include <cstddef>

#if defined(__SSE2__) && !defined(TOLV_DATA_PORTABLE)
#define TOLV_DATA_USE_SSE2
#include <emmintrin.h>
#endif
#if defined(__GLIBC__) && !defined(TOLV_DATA_PORTABLE)
#define TOLV_DATA_USE_GLIBC
#endif

#endif  // TOLV_DATA_SRC_DOM_XML_FASTPATHS_H
