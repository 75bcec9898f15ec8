#ifndef TOLV_DATA_SRC_DOM_XML_ELEMENTPLACES_H
#define TOLV_DATA_SRC_DOM_XML_ELEMENTPLACES_H

#include <tinyxml.h>

#include <cstddef>
#include <functional>

namespace tolv {
namespace data {
namespace dom {
namespace xml {

class StampCount;

/// The line and column TinyXML keeps for `element`, both 0-based, which it sets as it parses.
TiXmlCursor& placeOf(TiXmlElement& element);

/// Gives `element` the line and column that `count` has reached.
void placeAt(TiXmlElement& element, const StampCount& count);

/// The element after `node` in document order, depth first, or null.
TiXmlElement* nextElement(TiXmlNode* node);

/**
 * Calls `visit` for every element of `document`, which TinyXML read from the `size` bytes of
 * `text` (followed by NUL padding, as a PreparedText is), in document order, with the offset of its
 * start tag's '<' in `text`. For a text that keeps XML's rules, with its root element's start tag
 * at `rootOffset`: from there every '<' starts a tag, a comment, a CDATA section or a processing
 * instruction, and the start tags stand in the order of the elements. False where they do not,
 * maybe after some calls: where an element's name is not that of the next start tag, or the text
 * holds more start tags than the document elements.
 */
bool forEachStartTag(TiXmlDocument& document, const char* text, std::size_t size,
                     std::size_t rootOffset,
                     const std::function<void(TiXmlElement&, std::size_t)>& visit);

/**
 * Gives every element of `document`, which TinyXML read from `text` as forEachStartTag()
 * has it, without counting places (with a tab size of 0), the place TinyXML counts with a tab size
 * of 1: that of its start tag's '<', UTF-8 sequences as one column from `utf8From` on. False where
 * forEachStartTag() is; the caller then has TinyXML count the places.
 */
bool placeElementsFromTags(TiXmlDocument& document, const char* text, std::size_t size,
                           std::size_t rootOffset, std::size_t utf8From);

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv

#endif  // TOLV_DATA_SRC_DOM_XML_ELEMENTPLACES_H
