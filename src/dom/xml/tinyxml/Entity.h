#ifndef TOLV_DATA_SRC_DOM_XML_TINYXML_ENTITY_H
#define TOLV_DATA_SRC_DOM_XML_TINYXML_ENTITY_H

#include "EncodingName.h"

namespace tolv {
namespace data {
namespace dom {
namespace xml {

/**
 * TiXmlBase::GetEntity from the '&' at `p`: a character reference, one of the five predefined
 * entities, or a lone '&'. Returns just past what TinyXML reads, or null where it stops;
 * `value`, when given, collects the character it stands for.
 */
const char* skipEntity(const char* p, EncodingName* value);

/**
 * Whether the character reference TinyXML read from the '&' at `p` to just past the ';' at
 * `end` holds anything but digits between its "&#" or "&#x" and that ';'. TinyXML then reads
 * the digits back from the ';' to the nearest '#' or 'x' and drops what stands before them.
 */
bool readsPastOtherBytes(const char* p, const char* end);

/**
 * Whether the character reference TinyXML read from the '&' at `p` to just past the ';' at
 * `end` stands, as TinyXML computes it, for a code above 0xFF: where TinyXML reads a text byte
 * by byte it keeps only the low byte of that code.
 */
bool exceedsOneByte(const char* p, const char* end);

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv

#endif  // TOLV_DATA_SRC_DOM_XML_TINYXML_ENTITY_H
