#ifndef TOLV_DATA_SRC_DOM_XML_TINYXML_PLAINRUN_H
#define TOLV_DATA_SRC_DOM_XML_TINYXML_PLAINRUN_H

#include "FastPaths.h"

namespace tolv {
namespace data {
namespace dom {
namespace xml {

/**
 * A byte that the walk's loops over text and quoted values step over by one without a
 * decision, white space included: anything but NUL, '<', '&', a quote and, where TinyXML
 * reads UTF-8 (`utf8`), a byte that starts a sequence (0xC2 and up). '<' and the quotes end
 * only one of the two loops; the other steps over them by one after the stop, so stopping
 * there changes no step.
 */
inline bool isPlain(char c, bool utf8) {
  const auto byte = static_cast<unsigned char>(c);
  return c != '\0' && c != '<' && c != '&' && c != '"' && c != '\'' && (byte < 0xC2 || !utf8);
}

/**
 * Past the run of plain bytes at `p`, 16 at a time: every step over them would be one byte
 * long. The loads stay inside the buffer because a run never reaches the NUL padding, which
 * is at least 16 bytes long.
 */
inline const char* skipPlain(const char* p, bool utf8) {
#ifdef TOLV_DATA_USE_SSE2
  const __m128i nul = _mm_setzero_si128();
  const __m128i open = _mm_set1_epi8('<');
  const __m128i ampersand = _mm_set1_epi8('&');
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i apostrophe = _mm_set1_epi8('\'');
  const __m128i sequenceStart = _mm_set1_epi8(static_cast<char>(0xC2));
  for (;; p += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i stops = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(bytes, nul), _mm_cmpeq_epi8(bytes, open)),
        _mm_or_si128(
            _mm_cmpeq_epi8(bytes, ampersand),
            _mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, apostrophe))));
    if (utf8) {
      // Unsigned bytes from 0xC2 up are those that max(byte, 0xC2) leaves unchanged.
      stops = _mm_or_si128(stops, _mm_cmpeq_epi8(_mm_max_epu8(bytes, sequenceStart), bytes));
    }
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(stops));
    if (mask != 0) return p + __builtin_ctz(mask);
  }
#else
  while (isPlain(*p, utf8)) ++p;
  return p;
#endif
}

/// A byte that a quoted attribute value steps over by one: anything but NUL, the closing
/// `quote`, '&' and, where TinyXML reads UTF-8, a byte that starts a sequence.
inline bool isPlainInValue(char c, char quote, bool utf8) {
  return c != '\0' && c != quote && c != '&' && (static_cast<unsigned char>(c) < 0xC2 || !utf8);
}

/**
 * Past the run of plain bytes of a quoted value at `p`. A value stops at fewer bytes than
 * text does, and its run is the commoner one in tags. `p` must lie before the text's NUL, so
 * that the loads stay inside the padding.
 */
inline const char* skipPlainValue(const char* p, char quote, bool utf8) {
  // Most values are short: a byte loop over their first four bytes is quicker than a block,
  // whose end the next step has to wait for; the block pays off on longer values.
  for (const char* const end = p + 4; p != end; ++p) {
    if (!isPlainInValue(*p, quote, utf8)) return p;
  }
#ifdef TOLV_DATA_USE_SSE2
  const __m128i closing = _mm_set1_epi8(quote);
  const __m128i ampersand = _mm_set1_epi8('&');
  const __m128i sequenceStart = _mm_set1_epi8(static_cast<char>(0xC2));
  for (;; p += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i stops = _mm_or_si128(
        _mm_cmpeq_epi8(bytes, _mm_setzero_si128()),
        _mm_or_si128(_mm_cmpeq_epi8(bytes, closing), _mm_cmpeq_epi8(bytes, ampersand)));
    if (utf8) {
      stops = _mm_or_si128(stops, _mm_cmpeq_epi8(_mm_max_epu8(bytes, sequenceStart), bytes));
    }
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(stops));
    if (mask != 0) return p + __builtin_ctz(mask);
  }
#else
  while (isPlainInValue(*p, quote, utf8)) ++p;
  return p;
#endif
}

/// A byte that ends a run of columns: NUL, LF, CR, or one from 0x80 up.
inline bool isColumnStop(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte == 0 || byte == '\n' || byte == '\r' || byte >= 0x80;
}

#ifdef TOLV_DATA_USE_SSE2
/// A bit for each of the 16 bytes at `p` that isColumnStop(), the first byte's lowest.
inline unsigned columnStops(const char* p) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i lineEnds = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')),
                                        _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')));
  const __m128i stops = _mm_or_si128(lineEnds, _mm_cmpeq_epi8(bytes, _mm_setzero_si128()));
  // A byte from 0x80 up has its top bit set, which the mask of `bytes` itself shows.
  return static_cast<unsigned>(_mm_movemask_epi8(stops)) |
         static_cast<unsigned>(_mm_movemask_epi8(bytes));
}
#endif

/**
 * Past the run at `p` of bytes that are one column each in TinyXML's count of lines and
 * columns, whatever the reading: ASCII but NUL, LF and CR. 16 at a time, as a run never
 * reaches the NUL padding after the text.
 */
inline const char* skipPlainColumns(const char* p) {
#ifdef TOLV_DATA_USE_SSE2
  for (;; p += 16) {
    const unsigned mask = columnStops(p);
    if (mask != 0) return p + __builtin_ctz(mask);
  }
#else
  while (!isColumnStop(*p)) ++p;
  return p;
#endif
}

/**
 * As skipPlainColumns(), but never past `limit`: a count that moves on in small steps along a
 * long run looks at each of its bytes once.
 */
inline const char* skipPlainColumnsWithin(const char* p, const char* limit) {
#ifdef TOLV_DATA_USE_SSE2
  for (; limit - p >= 16; p += 16) {
    const unsigned mask = columnStops(p);
    if (mask != 0) return p + __builtin_ctz(mask);
  }
#endif
  while (p < limit && !isColumnStop(*p)) ++p;
  return p;
}

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv

#endif  // TOLV_DATA_SRC_DOM_XML_TINYXML_PLAINRUN_H
