#ifndef TOLV_DATA_SRC_DOM_XML_DECLAREDTEXT_H
#define TOLV_DATA_SRC_DOM_XML_DECLAREDTEXT_H

#include <cstddef>
#include <string>

#include <tolv/data/dom/xml/LoadReport.h>

#include "ExpandedPlaces.h"
#include "InternalSubset.h"
#include "PreparedText.h"
#include "tinyxml/TinyXmlReading.h"

class TiXmlDocument;

namespace tolv {
namespace data {
namespace dom {
namespace xml {

/**
 * What a text declares in its DOCTYPE's internal subset, applied: the text TinyXML is to read
 * (the text itself, or a copy with its entities replaced and its attributes as declared), and
 * the places of what TinyXML reports in that copy, taken back to the text as written. A text
 * without a DOCTYPE, or one whose declarations it does not use, is read as it is, at the cost
 * of a look at its prolog.
 */
class DeclaredText {
 public:
  /// Reads the subset of `text` and writes the copy where one is needed; kLoaded, or why the
  /// text is refused (kTooLarge, kMalformed) with its place.
  LoadReport prepare(PreparedText* text);
  /// The text TinyXML is to read: the copy, or the text given to prepare().
  PreparedText* toRead() { return expanded_ ? &copy_ : original_; }

  /// `report`, made on `reading` of toRead(), with its place in the text as written.
  LoadReport placed(LoadReport report, const TinyXmlReading& reading) const;
  /// kLoaded, or kLoadedPartly with the first thing the tree does not hold as written,
  /// entities not replaced and declarations not applied among them; call after a walk.
  LoadReport loaded(const TinyXmlReading& reading) const;
  /// Gives the elements TinyXML made from the copy their places in the text as written;
  /// call before either text is released.
  void placeElements(TiXmlDocument& document, const TinyXmlReading& reading) const;
  /// Places the elements of `document`, which TinyXML read from toRead() without counting
  /// places, from their start tags, the root's at `rootOffset` in the text as written, which
  /// keeps XML's rules; false where the tags and the elements disagree. Call before either
  /// text is released.
  bool placeFromTags(TiXmlDocument& document, std::size_t rootOffset,
                     const TinyXmlReading& reading) const;

 private:
  TinyXmlReading::Place originalPlace(std::size_t offset, const TinyXmlReading& reading) const;
  LoadReport refusal(LoadStatus status, std::string description, std::size_t offset);

  PreparedText* original_ = nullptr;
  bool declared_ = false;
  bool expanded_ = false;
  InternalSubset subset_;
  ExpandedPlaces places_;
  PreparedText copy_;
};

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv

#endif  // TOLV_DATA_SRC_DOM_XML_DECLAREDTEXT_H
