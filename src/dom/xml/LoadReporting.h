#ifndef TOLV_DATA_SRC_DOM_XML_LOADREPORTING_H
#define TOLV_DATA_SRC_DOM_XML_LOADREPORTING_H

#include <cstddef>
#include <string>

#include <tolv/data/dom/xml/LoadReport.h>

#include "tinyxml/TinyXmlReading.h"

class TiXmlDocument;

namespace tolv {
namespace data {
namespace dom {
namespace xml {

class InternalSubset;

/// A report with its place; a place past what an int holds (a text over 2 GiB) is given as
/// none.
LoadReport makeReport(LoadStatus status, std::string description, std::size_t line = 0,
                      std::size_t column = 0);

/// Why the walk of `reading` refused its text; kLoaded for a walk that found it kReady.
LoadReport walkFailure(WalkVerdict verdict, const TinyXmlReading& reading);

/// Why TinyXML's `document` of the text of `reading` has no root element, for a text in an
/// encoding TinyXML reads. Works out what a person needs to mend the text from the part
/// TinyXML read.
LoadReport parseFailure(const TiXmlDocument& document, TinyXmlReading& reading);

/// kLoaded, or kLoadedPartly with the first thing TinyXML kept out of the tree or read
/// otherwise than written (an entity it does not expand, an instruction it ends early); call before
/// the text is released. `subset`, when the text has a DOCTYPE, says why an entity is not
/// replaced.
LoadReport loadedReport(const TinyXmlReading& reading, const InternalSubset* subset = nullptr);

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv

#endif  // TOLV_DATA_SRC_DOM_XML_LOADREPORTING_H
