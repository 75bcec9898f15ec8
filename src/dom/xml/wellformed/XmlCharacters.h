#ifndef TOLV_DATA_SRC_DOM_XML_WELLFORMED_XMLCHARACTERS_H
#define TOLV_DATA_SRC_DOM_XML_WELLFORMED_XMLCHARACTERS_H

#include <cstdint>

namespace tolv {
namespace data {
namespace dom {
namespace xml {
namespace wellformed {

/// Which XML a document is written in: a document that declares version 1.1 follows XML 1.1's
/// rules for characters and line ends, every other one those of XML 1.0.
enum class XmlVersion { k10, k11 };

/// Char of XML 1.0, the characters a text may hold.
inline bool isChar10(std::uint32_t c) {
  if (c < 0x20) return c == 0x9 || c == 0xA || c == 0xD;
  if (c < 0xD800) return true;
  if (c < 0xE000) return false;
  if (c < 0x10000) return c != 0xFFFE && c != 0xFFFF;
  return c <= 0x10FFFF;
}

/// Char of XML 1.1: every character but NUL, the surrogates, U+FFFE and U+FFFF, which a
/// character reference may name.
inline bool isChar11(std::uint32_t c) {
  if (c == 0) return false;
  if (c < 0xD800) return true;
  if (c < 0xE000) return false;
  if (c < 0x10000) return c != 0xFFFE && c != 0xFFFF;
  return c <= 0x10FFFF;
}

/// XML 1.1's RestrictedChar: characters a 1.1 text may hold only as a character reference.
inline bool isRestricted11(std::uint32_t c) {
  return (c >= 0x1 && c <= 0x8) || c == 0xB || c == 0xC || (c >= 0xE && c <= 0x1F) ||
         (c >= 0x7F && c <= 0x84) || (c >= 0x86 && c <= 0x9F);
}

/// A character that may stand in the text itself, not only as a reference.
inline bool isLiteralChar(std::uint32_t c, XmlVersion version) {
  return version == XmlVersion::k10 ? isChar10(c) : isChar11(c) && !isRestricted11(c);
}

/// A character a character reference may name.
inline bool isReferableChar(std::uint32_t c, XmlVersion version) {
  return version == XmlVersion::k10 ? isChar10(c) : isChar11(c);
}

/// NameStartChar beyond ASCII; XML 1.0 (fifth edition) and XML 1.1 share it.
inline bool isWideNameStart(std::uint32_t c) {
  return (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
         (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || c == 0x200C || c == 0x200D ||
         (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) ||
         (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
         (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

/// NameChar beyond ASCII.
inline bool isWideNameChar(std::uint32_t c) {
  return isWideNameStart(c) || c == 0xB7 || (c >= 0x300 && c <= 0x36F) || c == 0x203F ||
         c == 0x2040;
}

/// What an ASCII byte is to the grammar, as bits of kAsciiClasses.
enum AsciiClass : unsigned char {
  kNameStart = 1,
  kNameChar = 2,
  kSpace = 4,
  /// Stands for itself in text and values in both versions: printable ASCII but DEL, tab,
  /// LF and CR.
  kPlain = 8,
  /// Plain, and no byte that ends or interrupts a run of text or of a quoted value: neither
  /// '<', '&', ']' nor a quote.
  kRun = 16,
};

constexpr unsigned char asciiClassOf(unsigned char c) {
  const bool start = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
  const bool name = start || (c >= '0' && c <= '9') || c == '-' || c == '.';
  const bool space = c == ' ' || c == '\n' || c == '\t' || c == '\r';
  const bool plain = (c >= 0x20 && c < 0x7F) || c == '\n' || c == '\t' || c == '\r';
  const bool run = plain && c != '<' && c != '&' && c != ']' && c != '"' && c != '\'';
  return static_cast<unsigned char>((start ? kNameStart : 0) | (name ? kNameChar : 0) |
                                    (space ? kSpace : 0) | (plain ? kPlain : 0) | (run ? kRun : 0));
}

/// The classes of every byte value; none for those from 0x80 up, which take a decoding.
struct AsciiClasses {
  unsigned char of[256] = {};
  constexpr AsciiClasses() {
    for (unsigned c = 0; c < 0x80; ++c) of[c] = asciiClassOf(static_cast<unsigned char>(c));
  }
};
inline constexpr AsciiClasses kAsciiClasses{};

inline bool hasClass(char c, AsciiClass wanted) {
  return (kAsciiClasses.of[static_cast<unsigned char>(c)] & wanted) != 0;
}

inline bool isAsciiNameStart(unsigned char c) { return hasClass(static_cast<char>(c), kNameStart); }
inline bool isAsciiNameChar(unsigned char c) { return hasClass(static_cast<char>(c), kNameChar); }

/// S: the four characters XML counts as white space.
inline bool isSpace(char c) { return hasClass(c, kSpace); }

}  // namespace wellformed
}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv

#endif  // TOLV_DATA_SRC_DOM_XML_WELLFORMED_XMLCHARACTERS_H
