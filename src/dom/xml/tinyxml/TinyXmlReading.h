#ifndef TOLV_DATA_SRC_DOM_XML_TINYXML_TINYXMLREADING_H
#define TOLV_DATA_SRC_DOM_XML_TINYXML_TINYXMLREADING_H

#include <cstddef>

#include "PreparedText.h"
#include "Walk.h"

namespace tolv {
namespace data {
namespace dom {
namespace xml {

/**
 * How TinyXML will read a prepared text: what a walk of it measures, the encoding TinyXML is
 * to be told, and places in it as TinyXML counts them. It works on the text it is given,
 * which must outlive it; measure() may blank the text's DOCTYPE subset.
 */
class TinyXmlReading {
 public:
  /// A place in the text as TinyXML counts it with a tab size of 1; both 1-based.
  struct Place {
    std::size_t line = 0;
    std::size_t column = 0;
  };

  explicit TinyXmlReading(PreparedText* text) : text_(text) {}

  /**
   * Walks the text as TinyXML will and measures it; see WalkVerdict. A text that declares no
   * encoding (neither a byte-order mark nor an XML declaration) and is valid UTF-8 is then to
   * be read as UTF-8: see readsUtf8().
   */
  WalkVerdict measure(int maxDepth, int maxAttributes);

  /**
   * Whether TinyXML is to be told to read the text as UTF-8 (TIXML_ENCODING_UTF8), as for a
   * transcoded text; otherwise it chooses by itself (TIXML_DEFAULT_ENCODING).
   */
  bool readsUtf8() const { return text_->isTranscoded() || foundUtf8_; }

  /// What the last measure() found.
  const WalkFindings& findings() const { return findings_; }
  /// The text read.
  const PreparedText& text() const { return *text_; }

  /// The place of the byte at `offset`, as TinyXML would stamp it; call after measure(), or
  /// on a transcoded text.
  Place placeOf(std::size_t offset) const;
  /// The offset of the byte at `place` as placeOf() counts, or the text's size when the text
  /// ends first.
  std::size_t offsetOf(Place place) const;
  /**
   * How many elements TinyXML has open when it reaches `offset`, where it stopped: the walk
   * of the text cut there by a NUL byte, which is put back afterwards. For failed loads only;
   * call after measure().
   */
  int openElementsAt(std::size_t offset);
  /**
   * Whether TinyXML's 0-based line and column counts stay at or below `limit` everywhere in
   * the text; call after measure(). Only a text longer than `limit` is counted.
   */
  bool countsWithin(std::size_t limit) const;
  /// The offset from which TinyXML counts a UTF-8 sequence as one column (see StampCount).
  std::size_t utf8From() const { return readsUtf8() ? 0 : findings_.utf8From; }

 private:
  WalkVerdict walk(int maxDepth, int maxAttributes);

  PreparedText* text_;
  WalkFindings findings_;
  // Found valid UTF-8 in a text that declares no encoding.
  bool foundUtf8_ = false;
};

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv

#endif  // TOLV_DATA_SRC_DOM_XML_TINYXML_TINYXMLREADING_H
