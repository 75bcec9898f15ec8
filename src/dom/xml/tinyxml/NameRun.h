#ifndef TOLV_DATA_SRC_DOM_XML_TINYXML_NAMERUN_H
#define TOLV_DATA_SRC_DOM_XML_TINYXML_NAMERUN_H

#include "ByteClasses.h"
#include "FastPaths.h"

namespace tolv {
namespace data {
namespace dom {
namespace xml {

#ifdef TOLV_DATA_USE_SSE2
/// Bytes of `bytes` from `low` to `low + count - 1`: shifted so that the range starts at -128,
/// they are those below -128 + count in a signed compare.
inline __m128i inByteRange(__m128i bytes, char low, int count) {
  const __m128i shifted = _mm_add_epi8(bytes, _mm_set1_epi8(static_cast<char>(-128 - low)));
  return _mm_cmplt_epi8(shifted, _mm_set1_epi8(static_cast<char>(-128 + count)));
}

/// Past the run at `p` of bytes that every locale's table holds to be name characters: ASCII
/// letters and digits (where ByteClasses::asciiAlnumAreNameChars() says so), "_-.:" and every
/// byte from 127 up; 16 at a time. NUL is none of them, so the run ends before the padding.
inline const char* skipFixedNameChars(const char* p) {
  for (;; p += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i lowerCase = _mm_or_si128(bytes, _mm_set1_epi8(0x20));
    const __m128i letters = inByteRange(lowerCase, 'a', 26);
    // "-./0123456789:" less the '/'.
    const __m128i punctuationOrDigits = _mm_andnot_si128(
        _mm_cmpeq_epi8(bytes, _mm_set1_epi8('/')), inByteRange(bytes, '-', 14));
    // Unsigned bytes from 127 up are those that max(byte, 127) leaves unchanged; in lower case
    // they are those and '_', the one byte that setting 0x20 takes to 127.
    const __m128i highOrUnderscore =
        _mm_cmpeq_epi8(_mm_max_epu8(lowerCase, _mm_set1_epi8(127)), lowerCase);
    const __m128i names =
        _mm_or_si128(_mm_or_si128(letters, punctuationOrDigits), highOrUnderscore);
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(names));
    if (mask != 0xFFFF) return p + __builtin_ctz(~mask);
  }
}
#endif

/**
 * Past the run of name characters at `p`, as TinyXML's ReadName takes them. `p` must be
 * followed by a NUL and at least 16 bytes of padding: the loads read past the run's end. A
 * byte the fixed set leaves out but the locale's table counts is stepped over one by one.
 */
inline const char* skipNameChars(const char* p, const ByteClasses& classes) {
#ifdef TOLV_DATA_USE_SSE2
  if (classes.asciiAlnumAreNameChars()) {
    for (p = skipFixedNameChars(p); classes.isNameChar(*p); p = skipFixedNameChars(p + 1)) {
    }
    return p;
  }
#endif
  // Names are mostly short: a branch per block of eight, not per byte.
  for (;; p += 8) {
    unsigned nameChars = 0;
#pragma GCC unroll 8
    for (unsigned i = 0; i < 8; ++i) nameChars |= unsigned{classes.isNameChar(p[i])} << i;
    if (nameChars != 0xFF) return p + __builtin_ctz(~nameChars);
  }
}

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv

#endif  // TOLV_DATA_SRC_DOM_XML_TINYXML_NAMERUN_H
