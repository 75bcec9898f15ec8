#ifndef TOLV_DATA_SRC_DOM_XML_TINYXML_UTF8STEPS_H
#define TOLV_DATA_SRC_DOM_XML_TINYXML_UTF8STEPS_H

namespace tolv {
namespace data {
namespace dom {
namespace xml {

/// TinyXML skips EF BB BF, EF BF BE and EF BF BF as white space when it reads UTF-8, counts
/// them as no column, and no other triple.
inline bool isByteOrderMarkLike(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return u[0] == 0xEF &&
         ((u[1] == 0xBB && u[2] == 0xBF) || (u[1] == 0xBF && (u[2] == 0xBE || u[2] == 0xBF)));
}

/// Bytes TinyXML steps over as one character when it reads UTF-8.
inline int utf8Length(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte < 0xC2) return 1;
  if (byte < 0xE0) return 2;
  if (byte < 0xF0) return 3;
  if (byte < 0xF5) return 4;
  return 1;
}

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv

#endif  // TOLV_DATA_SRC_DOM_XML_TINYXML_UTF8STEPS_H
