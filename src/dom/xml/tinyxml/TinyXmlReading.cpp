#include "TinyXmlReading.h"

#include <algorithm>
#include <limits>

#include "StampCount.h"
#include "Utf8Validity.h"

namespace tolv {
namespace data {
namespace dom {
namespace xml {

// Left to itself, TinyXML keeps a text that declares no encoding (neither a byte-order mark
// nor a declaration, which names UTF-8 when it names nothing) in a reading of its own, which
// writes a character reference beyond U+00FF as the one byte of its low bits and counts
// every byte as a column. XML reads such a text as UTF-8, and so does TinyXML when told; only
// a text that is not valid UTF-8 (Latin-1 stored without a declaration) keeps TinyXML's own
// reading. Both readings step alike over valid UTF-8 but for the triples that TinyXML skips as
// white space in UTF-8 only, so a text that holds one is walked again.
WalkVerdict TinyXmlReading::measure(int maxDepth, int maxAttributes) {
  const WalkVerdict verdict = walk(maxDepth, maxAttributes);
  if (readsUtf8() || findings_.utf8From != WalkFindings::kNever || findings_.declaresLegacy) {
    return verdict;
  }
  const Utf8Form form = utf8FormOf(text_->text(), text_->size());
  if (form == Utf8Form::kInvalid) return verdict;
  foundUtf8_ = true;
  if (form == Utf8Form::kValidWithSkippedTriples) return walk(maxDepth, maxAttributes);
  // Read as UTF-8, every reference keeps its character.
  findings_.utf8From = 0;
  findings_.wideReferenceOffset = WalkFindings::kNever;
  return verdict;
}

WalkVerdict TinyXmlReading::walk(int maxDepth, int maxAttributes) {
  return walkAsTinyXml(text_->buffer(), maxDepth, maxAttributes, readsUtf8(), &findings_);
}

TinyXmlReading::Place TinyXmlReading::placeOf(std::size_t offset) const {
  StampCount count(text_->text(), utf8From());
  count.countTo(offset);
  return Place{count.line() + 1, count.column() + 1};
}

std::size_t TinyXmlReading::offsetOf(Place place) const {
  if (place.line == 0 || place.column == 0) return text_->size();
  StampCount count(text_->text(), utf8From());
  return count.countToPlace(place.line - 1, place.column - 1);
}

// TinyXML stops at a boundary between the nodes it reads, so the walk of the text cut there
// steps as it did over the whole text; the padding after the whole text stays.
int TinyXmlReading::openElementsAt(std::size_t offset) {
  char* const cut = text_->buffer() + std::min(offset, text_->size());
  const char kept = *cut;
  *cut = '\0';
  WalkFindings findings;
  walkAsTinyXml(text_->buffer(), std::numeric_limits<int>::max(), std::numeric_limits<int>::max(),
                readsUtf8(), &findings);
  *cut = kept;
  return findings.openDepth;
}

// No count can pass the number of bytes, so only a longer text needs counting.
bool TinyXmlReading::countsWithin(std::size_t limit) const {
  if (text_->size() <= limit) return true;
  StampCount count(text_->text(), utf8From());
  count.countTo(text_->size());
  return count.line() <= limit && count.widestColumn() <= limit;
}

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv
