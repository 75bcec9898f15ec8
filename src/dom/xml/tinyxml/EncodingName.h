#ifndef TOLV_DATA_SRC_DOM_XML_TINYXML_ENCODINGNAME_H
#define TOLV_DATA_SRC_DOM_XML_TINYXML_ENCODINGNAME_H

#include <cstddef>

#include "ByteClasses.h"
#include "Markup.h"

namespace tolv {
namespace data {
namespace dom {
namespace xml {

/// How TinyXML reads an 8-bit text, as its TiXmlEncoding says: not yet decided, as UTF-8, or
/// byte by byte. (A text in UTF-16 or UTF-32, its WideEncoding, reaches TinyXML as UTF-8.)
enum class TinyXmlEncoding { kUnknown, kUtf8, kLegacy };

/**
 * The first characters of the value TinyXML reads for a declaration's encoding, as far as
 * they decide which encoding it switches to. A NUL ends the value, as TinyXML keeps it as a
 * C string.
 */
class EncodingName {
 public:
  void clear() {
    length_ = 0;
    chars_[0] = '\0';
    ended_ = false;
  }
  void add(char c) {
    if (ended_) return;
    if (c == '\0') {
      ended_ = true;
    } else if (length_ < kKept) {
      chars_[length_++] = c;
      chars_[length_] = '\0';
    }
  }
  /// The choice TiXmlDocument::Parse makes after its first declaration.
  TinyXmlEncoding encoding(const ByteClasses& classes) const {
    if (length_ == 0 || startsWithNoCase(chars_, "utf-8", classes) ||
        startsWithNoCase(chars_, "utf8", classes)) {
      return TinyXmlEncoding::kUtf8;
    }
    return TinyXmlEncoding::kLegacy;
  }

 private:
  static constexpr std::size_t kKept = 5;
  char chars_[kKept + 1] = {};  // NUL-terminated
  std::size_t length_ = 0;
  bool ended_ = false;
};

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv

#endif  // TOLV_DATA_SRC_DOM_XML_TINYXML_ENCODINGNAME_H
