#include <cstdint>
#include <cstring>

#include "Checker.h"

// The tags of most documents hold ASCII names and values without references: these loops
// read such a tag on a local pointer, in one pass, and hand anything else back to the general
// reading in Content.cpp, which starts the tag again and names a fault in its words.

namespace tolv {
namespace data {
namespace dom {
namespace xml {
namespace wellformed {
namespace {

inline bool nameStart(char c) { return isAsciiNameStart(static_cast<unsigned char>(c)); }
inline bool nameChar(char c) { return isAsciiNameChar(static_cast<unsigned char>(c)); }

// Past the bytes of `wanted` that follow p, four tests to a turn of the loop: each byte is
// read only once the one before it was of the class, so the text's NUL stops the reads.
inline const char* skipAfter(const char* p, AsciiClass wanted) {
  for (;; p += 4) {
    if (!hasClass(p[1], wanted)) return p + 1;
    if (!hasClass(p[2], wanted)) return p + 2;
    if (!hasClass(p[3], wanted)) return p + 3;
    if (!hasClass(p[4], wanted)) return p + 4;
  }
}

}  // namespace

// At the '<' of a start tag. False where the tag needs the general reading; true where it
// was read, or where it repeats an attribute, which is then noted as the fault. The names
// are kept only once two of them may be equal, as their bits tell: the tag's attributes are
// then read again from the first, keeping every name for the comparison. The bits stay in
// locals, which the loop keeps in registers as it could not keep members.
bool Checker::fastStartTag(bool* empty) {
  const char* const name = p_ + 1;
  if (!nameStart(*name)) return false;
  const char* const afterName = skipAfter(name, kNameChar);
  const char* p = afterName;
  bool keep = false;
  bool maybeRepeated = false;
  for (bool again = true; again;) {
    again = false;
    attributeNames_.clear();
    std::uint64_t bloom = 0;
    p = afterName;
    for (;;) {
      const char* const beforeSpace = p;
      while (isSpace(*p)) ++p;
      if (*p == '>' || (p[0] == '/' && p[1] == '>')) break;
      if (p == beforeSpace || !nameStart(*p)) return false;
      const char* const attribute = p;
      p = skipAfter(p, kNameChar);
      const NameRef ref =
          nameRef(std::string_view(attribute, static_cast<std::size_t>(p - attribute)));
      if (p[0] != '=') return false;
      const char quote = p[1];
      if (quote != '"' && quote != '\'') return false;
      // From the opening quote, and then from each quote of the other kind, which the value
      // may hold.
      ++p;
      for (;;) {
        p = skipAfter(p, kRun);
        if (*p == quote) break;
        if (*p != '"' && *p != '\'') return false;
      }
      ++p;
      const std::uint64_t bits = attributeBits(ref);
      if ((bloom & bits) == bits) {
        again = !keep;
        if (again) break;
        maybeRepeated = true;
      }
      bloom |= bits;
      if (keep) attributeNames_.push(ref);
    }
    keep = true;
  }
  // A repeated name is named by the comparison, which leaves the fault noted.
  if (maybeRepeated && !checkRepeatedAttributes()) return true;
  *empty = *p == '/';
  p_ = p + (*empty ? 2 : 1);
  if (!*empty) {
    openElements_.push(nameRef(std::string_view(name, static_cast<std::size_t>(afterName - name))));
  }
  return true;
}

// At the "</" of an end tag that repeats the open element's name, as most do.
bool Checker::fastEndTag() {
  const NameRef& open = openElements_.back();
  const char* p = p_ + 2;
  // Eight bytes at a time while they match: the text's NUL, which no name holds, ends a
  // mismatch before any load could start past it, and its padding holds the load that
  // starts there.
  std::uint32_t i = 0;
  for (; i + 8 <= open.size; i += 8) {
    if (std::memcmp(p + i, open.data + i, 8) != 0) return false;
  }
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  if (i < open.size) {
    std::uint64_t written = 0;
    std::uint64_t opened = 0;
    std::memcpy(&written, p + i, 8);
    std::memcpy(&opened, open.data + i, 8);
    const std::uint64_t used = ~std::uint64_t{0} >> (64 - 8 * (open.size - i));
    if (((written ^ opened) & used) != 0) return false;
  }
#else
  for (; i < open.size; ++i) {
    if (p[i] != open.data[i]) return false;
  }
#endif
  if (nameChar(p[open.size])) return false;
  p += open.size;
  while (isSpace(*p)) ++p;
  if (*p != '>') return false;
  p_ = p + 1;
  openElements_.pop();
  return true;
}

}  // namespace wellformed
}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv
