#ifndef TOLV_DATA_TESTS_DOM_XML_DIFFERENTIALCHECK_H
#define TOLV_DATA_TESTS_DOM_XML_DIFFERENTIALCHECK_H

#include <string>

// Holds what the library makes of a text against TinyXML's own document of the very text the
// library hands TinyXML (copied or transcoded from UTF-16 or UTF-32, NUL-padded, a DOCTYPE's
// internal subset blanked), read in the encoding the library tells TinyXML. Shared by the
// differential and regression tests and by the fuzz targets.
namespace tolv {
namespace data {
namespace dom {
namespace xml {
namespace differential {

/**
 * Parses `data` with parseData(), notifications on, and compares: the result (false exactly
 * when the pre-parse walk refuses the text, TinyXML reports an error or finds no root), every
 * node's name, children, attribute map and attribute values, the notification stream, the
 * tree again after reset(), the walk's measured depth and attribute count against the
 * document TinyXML builds, and whether TinyXML is told to read UTF-8 against its own document
 * of the text (no byte-order mark and no declaration in it) and the C library's judgement of
 * the text's UTF-8. Empty when all agree, else a description of the first difference.
 * `parsed`, unless null, receives the library's result.
 */
std::string checkData(const std::string& data, bool* parsed = nullptr);

/// As checkData(), through parse() of the file `path`, which it first fills with `data`.
std::string checkFile(const std::string& path, const std::string& data, bool* parsed = nullptr);

/// `data` with every byte outside printable ASCII written as \xHH, cut to `limit` bytes.
std::string printable(const std::string& data, std::size_t limit = 200);

}  // namespace differential
}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv

#endif  // TOLV_DATA_TESTS_DOM_XML_DIFFERENTIALCHECK_H
