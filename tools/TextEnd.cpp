#include "TextEnd.h"

#include <tolv/data/dom/xml/XmlSerializer.h>

namespace tolv {
namespace tools {
namespace {

// TinyXML counts lines and columns from 0 in an int.
constexpr auto kCountLimit =
    static_cast<std::size_t>(data::dom::xml::XmlSerializer::kMaxLineOrColumn) - 1;

bool isAscii(int byte) { return byte > 0 && byte < 0x80; }

}  // namespace

// The library's rule: UTF-32's mark before UTF-16's, which starts it; then the NUL bytes of
// the first two characters. A mark-less UTF-16 text whose second character has both bytes set
// is UTF-16 where it is of whole units up to its first NUL character, which is where this
// width ends it; read to its end without one, its length decides for the library alone.
void TextEnd::tellWidth(const std::string& text) {
  int b[4];
  for (int i = 0; i < 4; ++i) b[i] = static_cast<unsigned char>(text[static_cast<std::size_t>(i)]);
  const bool utf32Mark = (b[0] == 0 && b[1] == 0 && b[2] == 0xFE && b[3] == 0xFF) ||
                         (b[0] == 0xFF && b[1] == 0xFE && b[2] == 0 && b[3] == 0);
  const bool utf32 = (b[0] == 0 && b[1] == 0 && b[2] == 0 && isAscii(b[3])) ||
                     (isAscii(b[0]) && b[1] == 0 && b[2] == 0 && b[3] == 0);
  const bool utf16Mark = (b[0] == 0xFE && b[1] == 0xFF) || (b[0] == 0xFF && b[1] == 0xFE);
  const bool utf16 =
      ((b[0] == 0 && isAscii(b[1])) || (isAscii(b[0]) && b[1] == 0)) && (b[2] | b[3]) != 0;
  width_ = utf32Mark || utf32 ? 4 : utf16Mark || utf16 ? 2 : 1;
  bigEndian_ = b[0] == 0 || b[0] == 0xFE;
}

char32_t TextEnd::unitAt(const std::string& text, std::size_t at) const {
  char32_t unit = 0;
  for (std::size_t i = 0; i < width_; ++i) {
    const auto byte = static_cast<unsigned char>(text[at + (bigEndian_ ? i : width_ - 1 - i)]);
    unit = (unit << 8) | byte;
  }
  return unit;
}

// Every LF that no UTF-8 step can take ends a line, and every ASCII character that none can
// take is a column of its line. A wide text is handed to TinyXML as valid UTF-8, whose steps
// take no ASCII character.
void TextEnd::count(const std::string& text, std::size_t to) {
  for (; counted_ + width_ <= to; counted_ += width_) {
    const char32_t unit = unitAt(text, counted_);
    const bool free = covered_ == 0;
    if (covered_ > 0) --covered_;
    if (width_ == 1 && unit >= 0x80) covered_ = 3;
    if (unit == '\n' || unit == '\r') {
      lineEnds_ += unit == '\n' && free ? 1 : 0;
      columns_ = 0;
    } else if (unit < 0x80 && free) {
      ++columns_;
    }
    if (lineEnds_ > kCountLimit || columns_ > kCountLimit) tooLarge_ = true;
  }
}

std::size_t TextEnd::endIn(const std::string& text) {
  if (text.size() < kStart) return std::string::npos;
  if (width_ == 0) tellWidth(text);
  std::size_t end = std::string::npos;
  if (width_ == 1) {
    const std::size_t nul = text.find('\0', scanned_);
    if (nul != std::string::npos) end = nul + 1;
  } else {
    for (std::size_t unit = scanned_ - scanned_ % width_; unit + width_ <= text.size();
         unit += width_) {
      if (unitAt(text, unit) == 0) {
        end = unit + width_;
        break;
      }
    }
  }
  scanned_ = text.size();
  if (end != std::string::npos) return end < kStart ? kStart : end;
  // Neither count can pass the limit before the text has that many bytes.
  if (text.size() > kCountLimit) count(text, text.size());
  return std::string::npos;
}

}  // namespace tools
}  // namespace tolv
