#ifndef TOLV_DATA_SRC_DOM_XML_TINYXML_UTF8VALIDITY_H
#define TOLV_DATA_SRC_DOM_XML_TINYXML_UTF8VALIDITY_H

#include <cstddef>

namespace tolv {
namespace data {
namespace dom {
namespace xml {

/// Whether a text is valid UTF-8, and whether it holds one of the triples TinyXML skips as
/// white space in UTF-8.
enum class Utf8Form { kInvalid, kValid, kValidWithSkippedTriples };

/**
 * The form of the `size` bytes at `text`, which is followed by NUL padding of 16 bytes: no
 * overlong form, no surrogate, nothing past U+10FFFF; a sequence cut by the end of the text
 * meets a NUL and is invalid.
 */
Utf8Form utf8FormOf(const char* text, std::size_t size);

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv

#endif  // TOLV_DATA_SRC_DOM_XML_TINYXML_UTF8VALIDITY_H
