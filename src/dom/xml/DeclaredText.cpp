/*
 * Decides which text TinyXML reads, the one given or a copy with the internal subset applied, and
 * translates places between the two. prepare() must come first: it keeps the pointer to the
 * original text and settles whether a copy exists, and the other methods branch on that. Offsets
 * found in the copy go back through the recorded places before line and column are counted in the
 * original, so reports and elements point at what the author of the text wrote. The original is
 * held by pointer only and must outlive these calls.
 */
#include "DeclaredText.h"

#include <limits>
#include <string>
#include <utility>

#include "ElementPlaces.h"
#include "EntityExpansion.h"
#include "LoadReporting.h"
#include "tinyxml/StampCount.h"

namespace tolv {
namespace data {
namespace dom {
namespace xml {

LoadReport DeclaredText::prepare(PreparedText* text) {
  original_ = text;
  declared_ = subset_.read(text->text(), text->size());
  const auto asIs = [] { return LoadReport{LoadStatus::kLoaded, {}, 0, 0}; };
  // Tested before the early return below, so that a subset that grew too far is refused even where
  // the text has no body or declares nothing usable.
  if (declared_ && subset_.exhausted()) {
    return refusal(LoadStatus::kTooLarge,
                   "replacing the parameter entity " + subset_.exhaustedBy() +
                       " would grow the internal subset past " +
                       std::to_string(InternalSubset::kGrowthFactor) + " times the text's size",
                   subset_.exhaustedOffset());
  }
  // declared_ stays set on this return: loaded() still has to report a parameter entity reference
  // that was not read.
  if (!declared_ || subset_.bodyStart() == InternalSubset::kNever || !subset_.declaresAnything()) {
    return asIs();
  }
  EntityExpansion expansion(text->text(), text->size(), subset_);
  std::string copy;
  switch (expansion.expand(&copy, &places_)) {
    case EntityExpansion::Outcome::kUnchanged:
      return asIs();
    case EntityExpansion::Outcome::kExpanded:
      copy_.adopt(std::move(copy));
      // The copy is made of the same bytes as the original, so it must carry the same mark to be
      // read in the same encoding.
      if (text->isTranscoded()) copy_.markTranscoded();
      expanded_ = true;
      return asIs();
    case EntityExpansion::Outcome::kRefused:
      break;
  }
  return refusal(expansion.refusal() == EntityExpansion::Refusal::kTooLarge
                     ? LoadStatus::kTooLarge
                     : LoadStatus::kMalformed,
                 expansion.refusalDescription(), expansion.refusalOffset());
}

// A refused text is walked only to count its places as TinyXML would.
LoadReport DeclaredText::refusal(LoadStatus status, std::string description, std::size_t offset) {
  TinyXmlReading reading(original_);
  reading.measure(std::numeric_limits<int>::max(), std::numeric_limits<int>::max());
  const TinyXmlReading::Place place = reading.placeOf(offset);
  return makeReport(status, std::move(description), place.line, place.column);
}

TinyXmlReading::Place DeclaredText::originalPlace(std::size_t offset,
                                                  const TinyXmlReading& reading) const {
  // Without a copy, `reading` walked the original itself. With one, its places belong to the copy,
  // so the original is counted afresh up to `offset`.
  if (!expanded_) return reading.placeOf(offset);
  StampCount count(original_->text(), reading.utf8From());
  count.countTo(offset);
  return TinyXmlReading::Place{count.line() + 1, count.column() + 1};
}

LoadReport DeclaredText::placed(LoadReport report, const TinyXmlReading& reading) const {
  // A line or column of zero means the report has no place to translate.
  if (!expanded_ || report.line <= 0 || report.column <= 0) return report;
  const std::size_t inCopy = reading.offsetOf(TinyXmlReading::Place{
      static_cast<std::size_t>(report.line), static_cast<std::size_t>(report.column)});
  const TinyXmlReading::Place place = originalPlace(places_.originalOffset(inCopy), reading);
  return makeReport(report.status, std::move(report.description), place.line, place.column);
}

// A reference to a parameter entity that is not read comes before anything in the content.
LoadReport DeclaredText::loaded(const TinyXmlReading& reading) const {
  LoadReport report = placed(loadedReport(reading, declared_ ? &subset_ : nullptr), reading);
  if (!declared_ || !subset_.skippedDeclarations()) return report;
  const TinyXmlReading::Place at = originalPlace(subset_.unreadReferenceOffset(), reading);
  const auto line = static_cast<std::size_t>(report.line);
  const auto column = static_cast<std::size_t>(report.column);
  if (report.status == LoadStatus::kLoadedPartly &&
      (line < at.line || (line == at.line && column < at.column))) {
    return report;
  }
  return makeReport(
      LoadStatus::kLoadedPartly,
      "the parameter entity reference " + subset_.unreadReference() +
          (subset_.unreadIsExternal() ? " is not read, as the library reads no external entity"
                                      : " is not read, as nothing in the text declares it") +
          ": the entity and attribute-list declarations after it are not applied",
      at.line, at.column);
}

bool DeclaredText::placeFromTags(TiXmlDocument& document, std::size_t rootOffset,
                                 const TinyXmlReading& reading) const {
  if (!expanded_) {
    return placeElementsFromTags(document, original_->text(), original_->size(), rootOffset,
                                 reading.utf8From());
  }
  const std::size_t copyRoot = places_.copyOffset(rootOffset);
  // The root's offset must fall inside the copy before any tag is read there.
  return copyRoot < copy_.size() &&
         places_.placeElementsFromTags(document, copy_.text(), copy_.size(), copyRoot,
                                       original_->text(), reading.utf8From());
}

void DeclaredText::placeElements(TiXmlDocument& document, const TinyXmlReading& reading) const {
  if (expanded_) {
    places_.placeElements(document, copy_.text(), original_->text(), reading.utf8From());
  }
}

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv
