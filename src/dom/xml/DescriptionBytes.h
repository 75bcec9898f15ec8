#ifndef TOLV_DATA_SRC_DOM_XML_DESCRIPTIONBYTES_H
#define TOLV_DATA_SRC_DOM_XML_DESCRIPTIONBYTES_H

#include <cctype>
#include <cstddef>

namespace tolv {
namespace data {
namespace dom {
namespace xml {
// What the descriptions of a load report tell apart in the bytes of a text. They speak of
// the text as a person reads it, not as the walk steps through it.
namespace description {

// Bytes of the text a description quotes at most.
constexpr std::size_t kQuoted = 40;

// TinyXML's name characters, as far as a description needs them: a name ends at white space,
// markup or a quote.
inline bool isNameChar(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 127 || std::isalnum(byte) != 0 || c == '_' || c == '-' || c == '.' || c == ':';
}

inline bool isWhiteSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

}  // namespace description
}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv

#endif  // TOLV_DATA_SRC_DOM_XML_DESCRIPTIONBYTES_H
