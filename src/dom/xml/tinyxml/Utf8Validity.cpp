#include "Utf8Validity.h"

#include "FastPaths.h"
#include "Utf8Steps.h"

namespace tolv {
namespace data {
namespace dom {
namespace xml {
namespace {

// The bytes of the valid UTF-8 sequence at `p` (no overlong form, no surrogate, nothing past
// U+10FFFF), or 0 where there is none.
int validSequenceLength(const unsigned char* p) {
  const auto isContinuation = [](unsigned char byte) { return (byte & 0xC0) == 0x80; };
  const auto inRange = [](unsigned char byte, unsigned char low, unsigned char high) {
    return byte >= low && byte <= high;
  };
  const unsigned char lead = p[0];
  if (inRange(lead, 0xC2, 0xDF)) return isContinuation(p[1]) ? 2 : 0;
  if (inRange(lead, 0xE0, 0xEF)) {
    const bool second = inRange(p[1], lead == 0xE0 ? 0xA0 : 0x80, lead == 0xED ? 0x9F : 0xBF);
    return second && isContinuation(p[2]) ? 3 : 0;
  }
  if (inRange(lead, 0xF0, 0xF4)) {
    const bool second = inRange(p[1], lead == 0xF0 ? 0x90 : 0x80, lead == 0xF4 ? 0x8F : 0xBF);
    return second && isContinuation(p[2]) && isContinuation(p[3]) ? 4 : 0;
  }
  return 0;
}

}  // namespace

// One pass, ASCII 16 bytes at a time: the NUL padding keeps the loads inside the buffer.
Utf8Form utf8FormOf(const char* text, std::size_t size) {
  const char* p = text;
  const char* const end = text + size;
  bool skipped = false;
  while (p < end) {
#ifdef TOLV_DATA_USE_SSE2
    const auto high = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))));
    if (high == 0) {
      p += 16;
      continue;
    }
    p += __builtin_ctz(high);
#else
    if (static_cast<unsigned char>(*p) < 0x80) {
      ++p;
      continue;
    }
#endif
    const int length = validSequenceLength(reinterpret_cast<const unsigned char*>(p));
    if (length == 0) return Utf8Form::kInvalid;
    skipped = skipped || isByteOrderMarkLike(p);
    p += length;
  }
  return skipped ? Utf8Form::kValidWithSkippedTriples : Utf8Form::kValid;
}

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv
