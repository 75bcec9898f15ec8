#ifndef TOLV_DATA_SRC_DOM_XML_WELLFORMED_CHARACTERRUNS_H
#define TOLV_DATA_SRC_DOM_XML_WELLFORMED_CHARACTERRUNS_H

#include <cstddef>
#include <cstring>

#include "FastPaths.h"
#include "XmlCharacters.h"

namespace tolv {
namespace data {
namespace dom {
namespace xml {
namespace wellformed {

/// A byte that stands for itself in both XML versions, wherever text may stand: printable
/// ASCII but DEL, and tab, LF and CR.
inline bool isPlainAscii(char c) { return hasClass(c, kPlain); }

/**
 * Whether the text at `p` starts with the literal `prefix`, compared whole: the text's NUL
 * padding of 16 bytes keeps the load inside the buffer wherever the text ends, and a
 * comparison of a known length is inlined.
 */
template <std::size_t Size>
inline bool startsWith(const char* p, const char (&prefix)[Size]) {
  static_assert(Size <= 16, "the padding holds the load");
  return std::memcmp(p, prefix, Size - 1) == 0;
}

/**
 * startsWith for a prefix longer than the padding: compared 16 bytes at a time, each block
 * only once the one before matched, so that no load starts past the text's NUL.
 */
template <std::size_t Size>
inline bool startsWithLong(const char* p, const char (&prefix)[Size]) {
  for (std::size_t at = 0; at + 1 < Size; at += 16) {
    const std::size_t length = Size - 1 - at < 16 ? Size - 1 - at : 16;
    if (std::memcmp(p + at, prefix + at, length) != 0) return false;
  }
  return true;
}

/**
 * Past the run at `p` of plain ASCII bytes other than `a`, `b` and `c`, 16 at a time: the
 * check needs to look at each of those and at every other byte one by one. The text's NUL
 * padding stops every run, so the loads stay inside the buffer.
 */
inline const char* skipPlainRun(const char* p, char a, char b, char c) {
  // Most runs in tags are short: a byte loop over their first bytes is quicker than a block.
  // The bytes of kRun stop none of the callers' runs.
  const bool stopsBreakRuns = !hasClass(a, kRun) && !hasClass(b, kRun) && !hasClass(c, kRun);
  for (const char* const end = p + 8; p != end; ++p) {
    if (stopsBreakRuns && hasClass(*p, kRun)) continue;
    if (!isPlainAscii(*p) || *p == a || *p == b || *p == c) return p;
  }
#ifdef TOLV_DATA_USE_SSE2
  const __m128i below = _mm_set1_epi8(0x20);
  const __m128i del = _mm_set1_epi8(0x7F);
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i tab = _mm_set1_epi8('\t');
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i stopA = _mm_set1_epi8(a);
  const __m128i stopB = _mm_set1_epi8(b);
  const __m128i stopC = _mm_set1_epi8(c);
  for (;; p += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // Signed, the bytes below 0x20 and those from 0x80 up are the ones less than 0x20.
    const __m128i spaces =
        _mm_or_si128(_mm_cmpeq_epi8(bytes, lf),
                     _mm_or_si128(_mm_cmpeq_epi8(bytes, tab), _mm_cmpeq_epi8(bytes, cr)));
    const __m128i odd = _mm_andnot_si128(spaces, _mm_cmplt_epi8(bytes, below));
    const __m128i stops = _mm_or_si128(
        _mm_or_si128(odd, _mm_cmpeq_epi8(bytes, del)),
        _mm_or_si128(_mm_cmpeq_epi8(bytes, stopA),
                     _mm_or_si128(_mm_cmpeq_epi8(bytes, stopB), _mm_cmpeq_epi8(bytes, stopC))));
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(stops));
    if (mask != 0) return p + __builtin_ctz(mask);
  }
#else
  while (isPlainAscii(*p) && *p != a && *p != b && *p != c) ++p;
  return p;
#endif
}

/**
 * Past the run at `p` of characters beyond ASCII that UTF-8 writes in two or three bytes and
 * that a text may hold in either version: the words of most languages, without a call per
 * character. It stops at ASCII, which the runs of 16 bytes cross faster, and at whatever needs
 * a closer look: a sequence that is no such character (four bytes long, not UTF-8, U+FFFE or
 * U+FFFF, a C1 control, which XML 1.1 restricts). For text read as UTF-8.
 */
inline const char* skipUtf8Run(const char* p) {
  for (;;) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    if (u[0] >= 0xC2 && u[0] <= 0xDF) {
      if ((u[1] & 0xC0) != 0x80 || (u[0] == 0xC2 && u[1] < 0xA0)) return p;
      p += 2;
    } else if (u[0] >= 0xE0 && u[0] <= 0xEF) {
      const bool continued = (u[1] & 0xC0) == 0x80 && (u[2] & 0xC0) == 0x80;
      const bool overlong = u[0] == 0xE0 && u[1] < 0xA0;
      const bool surrogate = u[0] == 0xED && u[1] >= 0xA0;
      const bool nonCharacter = u[0] == 0xEF && u[1] == 0xBF && u[2] >= 0xBE;
      if (!continued || overlong || surrogate || nonCharacter) return p;
      p += 3;
    } else {
      return p;
    }
  }
}

}  // namespace wellformed
}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv

#endif  // TOLV_DATA_SRC_DOM_XML_WELLFORMED_CHARACTERRUNS_H
