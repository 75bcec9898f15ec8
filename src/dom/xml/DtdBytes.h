#ifndef TOLV_DATA_SRC_DOM_XML_DTDBYTES_H
#define TOLV_DATA_SRC_DOM_XML_DTDBYTES_H

#include <cstring>
#include <string>

namespace tolv {
namespace data {
namespace dom {
namespace xml {
// The bytes that the reading of declarations and the replacement of entities tell apart.
// Every byte past ASCII counts as a name character: names are not checked, only found.
namespace dtd {

constexpr bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

constexpr bool isNameStart(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
}

constexpr bool isNameChar(char c) {
  return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

inline const char* skipSpace(const char* p, const char* end) {
  while (p < end && isSpace(*p)) ++p;
  return p;
}

/// isNameChar() of every byte, looked up where names are long and many.
struct NameCharTable {
  bool byByte[256] = {};
  constexpr NameCharTable() {
    for (int byte = 0; byte < 256; ++byte) byByte[byte] = isNameChar(static_cast<char>(byte));
  }
};
inline constexpr NameCharTable kNameChars{};

/// Just past the name at `p`; `p` itself where none starts.
inline const char* nameEnd(const char* p, const char* end) {
  if (p >= end || !isNameStart(*p)) return p;
  while (p < end && kNameChars.byByte[static_cast<unsigned char>(*p)]) ++p;
  return p;
}

inline bool startsWith(const char* p, const char* end, const char* prefix) {
  const std::size_t length = std::strlen(prefix);
  return static_cast<std::size_t>(end - p) >= length && std::memcmp(p, prefix, length) == 0;
}

/// Just past the first `marker` from `p` on, or `end` where it is missing.
inline const char* pastMarker(const char* p, const char* end, const char* marker) {
  const std::size_t length = std::strlen(marker);
  while (p + length <= end) {
    const void* const first =
        std::memchr(p, marker[0], static_cast<std::size_t>(end - p) - length + 1);
    if (first == nullptr) return end;
    p = static_cast<const char*>(first);
    if (std::memcmp(p, marker, length) == 0) return p + length;
    ++p;
  }
  return end;
}

/**
 * The ';' that ends the reference "&name;", "%name;" or "&#...;" at `p`, or null where none
 * follows the name (or the digits) at once. The search never passes the reference, so that a
 * text of many '&' costs no more than its length.
 */
inline const char* referenceEnd(const char* p, const char* end) {
  const char* q = p + 1;
  if (q < end && *q == '#') ++q;
  while (q < end && isNameChar(*q)) ++q;
  return q < end && *q == ';' ? q : nullptr;
}

/// One of the five entities every XML processor knows.
inline bool isPredefined(const std::string& name) {
  return name == "lt" || name == "gt" || name == "amp" || name == "apos" || name == "quot";
}

/**
 * The value of the character reference "&#...;" or "&#x...;" from `p` to `semicolon`, or -1
 * when it holds anything but digits, none, or a value past Unicode.
 */
inline long characterValue(const char* p, const char* semicolon) {
  const bool hex = p + 2 < semicolon && p[2] == 'x';
  const char* q = p + (hex ? 3 : 2);
  if (q == semicolon) return -1;
  long value = 0;
  for (; q < semicolon; ++q) {
    int digit = -1;
    if (*q >= '0' && *q <= '9') digit = *q - '0';
    if (hex && *q >= 'a' && *q <= 'f') digit = *q - 'a' + 10;
    if (hex && *q >= 'A' && *q <= 'F') digit = *q - 'A' + 10;
    if (digit < 0) return -1;
    value = value * (hex ? 16 : 10) + digit;
    if (value > 0x10FFFF) return -1;
  }
  return value;
}

}  // namespace dtd
}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv

#endif  // TOLV_DATA_SRC_DOM_XML_DTDBYTES_H
