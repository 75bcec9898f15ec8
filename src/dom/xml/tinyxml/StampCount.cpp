#include "StampCount.h"

#include <algorithm>

#include "PlainRun.h"
#include "Utf8Steps.h"

namespace tolv {
namespace data {
namespace dom {
namespace xml {

// Runs of plain ASCII are counted whole; every other byte takes the step TinyXML takes.
void StampCount::countTo(std::size_t offset) {
  const char* const end = text_ + offset;
  while (p_ < end && *p_ != '\0') {
    const char* const runEnd = skipPlainColumnsWithin(p_, end);
    if (runEnd == p_) {
      step();
      continue;
    }
    column_ += static_cast<std::size_t>(runEnd - p_);
    p_ = runEnd;
  }
}

// Runs of plain ASCII are counted whole here too, up to the column sought on its line.
std::size_t StampCount::countToPlace(std::size_t line, std::size_t column) {
  while (*p_ != '\0' && (line_ < line || (line_ == line && column_ < column))) {
    const char* const runEnd =
        line_ == line ? skipPlainColumnsWithin(p_, p_ + (column - column_)) : skipPlainColumns(p_);
    if (runEnd == p_) {
      step();
      continue;
    }
    column_ += static_cast<std::size_t>(runEnd - p_);
    p_ = runEnd;
  }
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
    // Three bytes would cross a NUL, so the cursor moves one and adds no column.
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
