#ifndef TOLV_DATA_SRC_DOM_XML_MALFORMEDDETAIL_H
#define TOLV_DATA_SRC_DOM_XML_MALFORMEDDETAIL_H

#include <string>

#include "tinyxml/TinyXmlReading.h"

class TiXmlDocument;

namespace tolv {
namespace data {
namespace dom {
namespace xml {

/// What a person needs to mend the text of `reading` where TinyXML failed to read it into
/// `document`, worked out from the part TinyXML read; empty when there is nothing to add.
std::string malformedDetail(const TiXmlDocument& document, TinyXmlReading& reading);

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv

#endif  // TOLV_DATA_SRC_DOM_XML_MALFORMEDDETAIL_H
