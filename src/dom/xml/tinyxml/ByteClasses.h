#ifndef TOLV_DATA_SRC_DOM_XML_TINYXML_BYTECLASSES_H
#define TOLV_DATA_SRC_DOM_XML_TINYXML_BYTECLASSES_H

#include <cstdint>

#include "FastPaths.h"

namespace tolv {
namespace data {
namespace dom {
namespace xml {

/**
 * TinyXML classifies bytes with the C library's isspace, isalpha, isalnum and tolower, which
 * follow the thread's locale. The walk keeps their answers for every byte value in tables,
 * rather than calling out for every byte of the text. glibc's own functions read the locale's
 * tables through __ctype_b_loc() and __ctype_tolower_loc(); so does this, and it keeps one
 * set of answers per thread, asked again only when those tables change (a new locale for the
 * thread). Elsewhere it calls the functions, and asks again for every walk.
 */
class ByteClasses {
 public:
  /// The answers for the calling thread's current locale. Not inlined: in a shared library
  /// each thread-local access is a call, which the compiler would otherwise repeat for every
  /// byte the walk classifies rather than keep the address it returns.
  __attribute__((noinline)) static const ByteClasses& current();

  bool isWhiteSpace(char c) const { return (flags(c) & kSpace) != 0; }
  bool isAlpha(char c) const { return (flags(c) & kAlpha) != 0; }
  bool isNameChar(char c) const { return (flags(c) & kNameChar) != 0; }
  char toLower(char c) const { return lower_[static_cast<unsigned char>(c)]; }

 private:
  static constexpr unsigned char kSpace = 1;
  static constexpr unsigned char kAlpha = 2;
  static constexpr unsigned char kNameChar = 4;

  unsigned char flags(char c) const { return flags_[static_cast<unsigned char>(c)]; }
  void refresh();
  void build();

  unsigned char flags_[256] = {};
  char lower_[256] = {};
#ifdef TOLV_DATA_USE_GLIBC
  // The tables the answers were taken from; null before the first walk of the thread.
  const unsigned short* classTable_ = nullptr;
  const std::int32_t* lowerTable_ = nullptr;
#endif
};

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv

#endif  // TOLV_DATA_SRC_DOM_XML_TINYXML_BYTECLASSES_H
