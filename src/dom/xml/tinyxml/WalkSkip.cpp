#include "WalkSkip.h"

#include <string_view>

#include "FastPaths.h"

namespace tolv {
namespace data {
namespace dom {
namespace xml {
namespace {

// The bytes that decide whether the walk can be left out: '<' and '=' counted, and whether
// any '!' (which starts a DOCTYPE, among others), any '&' (which starts a character
// reference or an entity) or any byte past ASCII stands in the text.
struct DecidingBytes {
  std::size_t opens = 0;
  std::size_t equals = 0;
  bool bang = false;
  bool ampersand = false;
  bool beyondAscii = false;
};

#ifdef TOLV_DATA_USE_SSE2
std::size_t sumOfLanes(__m128i counts) {
  const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
  return static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
         static_cast<std::size_t>(_mm_extract_epi16(sums, 4));
}
#endif

// 16 bytes at a time: the text's NUL padding lets a load start at any of its bytes, and
// matches none of them.
DecidingBytes countDecidingBytes(const PreparedText& text) {
  DecidingBytes counts;
  const char* const bytes = text.text();
#ifdef TOLV_DATA_USE_SSE2
  const __m128i open = _mm_set1_epi8('<');
  const __m128i equal = _mm_set1_epi8('=');
  const __m128i bang = _mm_set1_epi8('!');
  const __m128i ampersand = _mm_set1_epi8('&');
  __m128i bangs = _mm_setzero_si128();
  __m128i ampersands = _mm_setzero_si128();
  __m128i all = _mm_setzero_si128();
  for (std::size_t at = 0; at < text.size();) {
    // A byte lane counts up to 255 before the lanes are summed.
    __m128i opens = _mm_setzero_si128();
    __m128i equals = _mm_setzero_si128();
    for (int step = 0; step < 255 && at < text.size(); ++step, at += 16) {
      const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
      opens = _mm_sub_epi8(opens, _mm_cmpeq_epi8(chunk, open));
      equals = _mm_sub_epi8(equals, _mm_cmpeq_epi8(chunk, equal));
      bangs = _mm_or_si128(bangs, _mm_cmpeq_epi8(chunk, bang));
      ampersands = _mm_or_si128(ampersands, _mm_cmpeq_epi8(chunk, ampersand));
      all = _mm_or_si128(all, chunk);
    }
    counts.opens += sumOfLanes(opens);
    counts.equals += sumOfLanes(equals);
  }
  counts.bang = _mm_movemask_epi8(bangs) != 0;
  counts.ampersand = _mm_movemask_epi8(ampersands) != 0;
  counts.beyondAscii = _mm_movemask_epi8(all) != 0;
#else
  for (std::size_t at = 0; at < text.size(); ++at) {
    counts.opens += bytes[at] == '<' ? 1 : 0;
    counts.equals += bytes[at] == '=' ? 1 : 0;
    counts.bang = counts.bang || bytes[at] == '!';
    counts.ampersand = counts.ampersand || bytes[at] == '&';
    counts.beyondAscii = counts.beyondAscii || static_cast<unsigned char>(bytes[at]) >= 0x80;
  }
#endif
  return counts;
}

// Whether every '&' in `bytes` starts one of the five predefined entities, which TinyXML reads
// the same way whichever encoding it reads; any other '&' (a character reference, an entity
// TinyXML does not expand, a bare '&') is left to the walk.
bool onlyPredefinedEntities(std::string_view bytes) {
  static constexpr std::string_view kPredefined[] = {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"};
  for (std::size_t at = bytes.find('&'); at != std::string_view::npos;
       at = bytes.find('&', at + 1)) {
    const std::string_view rest = bytes.substr(at);
    bool known = false;
    for (const std::string_view entity : kPredefined)
      known = known || rest.substr(0, entity.size()) == entity;
    if (!known) return false;
  }
  return true;
}

// Texts up to this size are counted before they are walked.
constexpr std::size_t kCountedSize = std::size_t{64} << 10;

}  // namespace

// A text with no more '<' than elements may nest, no more '=' than one element may carry
// attributes (TinyXML refuses an attribute without one) and no DOCTYPE, which the walk alone
// would change, can be neither refused by the walk nor read differently by TinyXML. The walk
// also decides whether TinyXML reads the text as UTF-8; in ASCII without character
// references both of TinyXML's readings give the same document, so the decision can wait; and
// it notes an entity TinyXML does not expand and a character reference that hides what stands
// in it, which the report must tell: any '&' but those of the five predefined entities sends a
// text to the walk. A short text is counted faster than it is walked; the walk still runs
// where a report needs what it measures.
bool walkCannotRefuse(const PreparedText& text, int maxDepth, int maxAttributes) {
  if (text.size() > kCountedSize) return false;
  const DecidingBytes counts = countDecidingBytes(text);
  const std::string_view bytes(text.text(), text.size());
  return counts.opens <= static_cast<std::size_t>(maxDepth) &&
         counts.equals <= static_cast<std::size_t>(maxAttributes) && !counts.beyondAscii &&
         (!counts.bang || bytes.find("<!DOCTYPE") == std::string_view::npos) &&
         (!counts.ampersand || onlyPredefinedEntities(bytes));
}

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv
