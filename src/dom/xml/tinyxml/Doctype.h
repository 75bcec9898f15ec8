#ifndef TOLV_DATA_SRC_DOM_XML_TINYXML_DOCTYPE_H
#define TOLV_DATA_SRC_DOM_XML_TINYXML_DOCTYPE_H

namespace tolv {
namespace data {
namespace dom {
namespace xml {

/// Where a DOCTYPE in the prolog ends, as readDoctype() finds it.
struct DoctypeEnd {
  /// Just past its '>', or null where the text ends first.
  char* next = nullptr;
  /// Its internal subset, or a quoted literal in it, never ends.
  bool unterminated = false;
};

/**
 * TiXmlUnknown::Parse of the DOCTYPE at `start`, in the prolog. TinyXML reads it only up to
 * its first '>', which may stand inside the internal subset or a quoted literal; this blanks
 * both, in place, which leaves a DOCTYPE whose first '>' is its end. Line breaks and tabs
 * stay, so that TinyXML's line and column numbers stay those of the original text.
 */
DoctypeEnd readDoctype(char* start);

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv

#endif  // TOLV_DATA_SRC_DOM_XML_TINYXML_DOCTYPE_H
