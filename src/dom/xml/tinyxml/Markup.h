#ifndef TOLV_DATA_SRC_DOM_XML_TINYXML_MARKUP_H
#define TOLV_DATA_SRC_DOM_XML_TINYXML_MARKUP_H

#include <cstddef>
#include <cstring>

#include "ByteClasses.h"

namespace tolv {
namespace data {
namespace dom {
namespace xml {

// The markup the walk recognises by its first bytes, and the bytes that end it.
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
constexpr char kDeclarationStart[] = "<?xml";
constexpr char kCommentStart[] = "<!--";
constexpr char kCommentEnd[] = "-->";
constexpr char kCdataStart[] = "<![CDATA[";
constexpr char kCdataEnd[] = "]]>";
constexpr char kDoctypeStart[] = "<!DOCTYPE";
constexpr char kEndTagStart[] = "</";
constexpr char kInstructionStart[] = "<?";
constexpr char kInstructionEnd[] = "?>";

/// Bytes in a piece of markup above, without its terminating NUL.
template <std::size_t Size>
constexpr std::size_t lengthOf(const char (&)[Size]) {
  return Size - 1;
}

inline bool startsWith(const char* p, const char* prefix) {
  return std::strncmp(p, prefix, std::strlen(prefix)) == 0;
}

/// TiXmlBase::StringEqual ignoring case, for a lower-case `prefix`: compares the lower case
/// of each byte, as the thread's locale gives it.
inline bool startsWithNoCase(const char* p, const char* prefix, const ByteClasses& classes) {
  for (; *prefix != '\0'; ++p, ++prefix) {
    if (*p == '\0' || classes.toLower(*p) != *prefix) return false;
  }
  return true;
}

/// Just past what a search found, or null when it found nothing.
template <class Char>
Char* after(Char* found, std::size_t length) {
  return found != nullptr ? found + length : nullptr;
}

/// Just past the first `end` from `p` on, or null when there is none.
template <class Char, std::size_t Size>
Char* pastEnd(Char* p, const char (&end)[Size]) {
  return after(std::strstr(p, end), lengthOf(end));
}

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv

#endif  // TOLV_DATA_SRC_DOM_XML_TINYXML_MARKUP_H
