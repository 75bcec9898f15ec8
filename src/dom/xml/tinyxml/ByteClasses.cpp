/*
 * Fills a table of class flags and a table of lower-case forms from the C library's answers for
 * the calling thread's locale. current() refreshes both before returning them, so a reference kept
 * across a locale change gives the old answers until the thread calls current() again.
 */
#include "ByteClasses.h"

#include <cctype>

namespace tolv {
namespace data {
namespace dom {
namespace xml {
namespace {

#ifdef TOLV_DATA_USE_GLIBC
bool libcIsSpace(int byte) { return ((*__ctype_b_loc())[byte] & _ISspace) != 0; }
bool libcIsAlpha(int byte) { return ((*__ctype_b_loc())[byte] & _ISalpha) != 0; }
bool libcIsAlphaNum(int byte) { return ((*__ctype_b_loc())[byte] & _ISalnum) != 0; }
int libcToLower(int byte) { return (*__ctype_tolower_loc())[byte]; }
#else
bool libcIsSpace(int byte) { return std::isspace(byte) != 0; }
bool libcIsAlpha(int byte) { return std::isalpha(byte) != 0; }
bool libcIsAlphaNum(int byte) { return std::isalnum(byte) != 0; }
int libcToLower(int byte) { return std::tolower(byte); }
#endif

}  // namespace

const ByteClasses& ByteClasses::current() {
  // Constant-initialised, so that each use costs no guard beyond the thread-local access.
  thread_local ByteClasses classes;
  classes.refresh();
  return classes;
}

#ifdef TOLV_DATA_USE_GLIBC
void ByteClasses::refresh() {
  const unsigned short* const classTable = *__ctype_b_loc();
  const std::int32_t* const lowerTable = *__ctype_tolower_loc();
  // The pointers start out null and the library's tables are not, so a thread's first call falls
  // through to build().
  if (classTable == classTable_ && lowerTable == lowerTable_) return;
  build();
  classTable_ = classTable;
  lowerTable_ = lowerTable;
}
#else
void ByteClasses::refresh() { build(); }
#endif

void ByteClasses::build() {
  // The counter is an int because an unsigned char would wrap from 255 to 0 and never end the
  // loop.
  for (int byte = 0; byte < 256; ++byte) {
    const auto c = static_cast<char>(byte);
    unsigned char flags = 0;
    if (libcIsSpace(byte) || c == '\n' || c == '\r') flags |= kSpace;
    // TinyXML counts every byte from 127 up as a letter.
    if (byte >= 127 || libcIsAlpha(byte)) flags |= kAlpha;
    // In the C locale 'a' ends up with 2 | 4 = 6, while '7' and '-' get 4 alone.
    if (byte >= 127 || libcIsAlphaNum(byte) || c == '_' || c == '-' || c == '.' || c == ':') {
      flags |= kNameChar;
    }
    flags_[byte] = flags;
    lower_[byte] = static_cast<char>(libcToLower(byte));
  }
}

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv
