#include "StampCount.h"

#include <algorithm>

#include "FastPaths.h"
#include "Utf8Steps.h"

namespace tolv {
namespace data {
namespace dom {
namespace xml {

namespace {

// Past the run at `p` of bytes that are one column each whatever the reading: ASCII but NUL,
// LF and CR. 16 at a time, as a run never reaches the NUL padding after the text.
const char* skipColumns(const char* p) {
#ifdef TOLV_DATA_USE_SSE2
  for (;; p += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i lineEnds = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')),
                                          _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')));
    const __m128i stops = _mm_or_si128(lineEnds, _mm_cmpeq_epi8(bytes, _mm_setzero_si128()));
    // A byte from 0x80 up has its top bit set, which the mask of `bytes` itself shows.
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(stops)) |
                      static_cast<unsigned>(_mm_movemask_epi8(bytes));
    if (mask != 0) return p + __builtin_ctz(mask);
  }
#else
  for (;; ++p) {
    const auto byte = static_cast<unsigned char>(*p);
    if (byte == 0 || byte == '\n' || byte == '\r' || byte >= 0x80) return p;
  }
#endif
}

}  // namespace

// Runs of plain ASCII are counted whole; every other byte takes the step TinyXML takes.
void StampCount::countTo(std::size_t offset) {
  const char* const end = text_ + offset;
  while (p_ < end && *p_ != '\0') {
    const char* const runEnd = std::min(skipColumns(p_), end);
    if (runEnd == p_) {
      step();
      continue;
    }
    column_ += static_cast<std::size_t>(runEnd - p_);
    p_ = runEnd;
  }
}

std::size_t StampCount::countToPlace(std::size_t line, std::size_t column) {
  while (*p_ != '\0' && (line_ < line || (line_ == line && column_ < column))) step();
  return static_cast<std::size_t>(p_ - text_);
}

void StampCount::step() {
  const char c = *p_;
  if (c == '\n' || c == '\r') {
    p_ += p_[1] == (c == '\n' ? '\r' : '\n') ? 2 : 1;
    ++line_;
    widest_ = std::max(widest_, column_);
    column_ = 0;
    return;
  }
  if (static_cast<std::size_t>(p_ - text_) < utf8From_) {
    ++p_;
    ++column_;
    return;
  }
  const auto* u = reinterpret_cast<const unsigned char*>(p_);
  if (u[0] != 0xEF) {
    p_ += utf8Length(c);
    ++column_;
  } else if (u[1] == 0 || u[2] == 0) {
    ++p_;
  } else {
    const bool mark = isByteOrderMarkLike(p_);
    p_ += 3;
    if (!mark) ++column_;
  }
}

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv
