#include "ExpandedPlaces.h"

#include <tinyxml.h>

#include <algorithm>

#include "ElementPlaces.h"
#include "tinyxml/StampCount.h"

namespace tolv {
namespace data {
namespace dom {
namespace xml {
void ExpandedPlaces::copied(std::size_t copyOffset, std::size_t original) {
  if (!segments_.empty()) {
    const Segment& last = segments_.back();
    if (last.oneForOne && last.original + (copyOffset - last.copy) == original) return;
    if (last.copy == copyOffset) segments_.pop_back();
  }
  segments_.push_back(Segment{copyOffset, original, true});
}

void ExpandedPlaces::replaced(std::size_t copyOffset, std::size_t original) {
  if (!segments_.empty()) {
    const Segment& last = segments_.back();
    if (!last.oneForOne && last.original == original) return;
    if (last.copy == copyOffset) segments_.pop_back();
  }
  segments_.push_back(Segment{copyOffset, original, false});
}

std::size_t ExpandedPlaces::originalOffset(std::size_t copyOffset) const {
  const auto after = std::upper_bound(
      segments_.begin(), segments_.end(), copyOffset,
      [](std::size_t offset, const Segment& segment) { return offset < segment.copy; });
  if (after == segments_.begin()) return copyOffset;
  const Segment& segment = *(after - 1);
  return segment.oneForOne ? segment.original + (copyOffset - segment.copy) : segment.original;
}

// The segment that holds the copy's byte at `copyOffset`, from `*hint` on, which moves there:
// kNone before the first.
std::size_t ExpandedPlaces::segmentOf(std::size_t copyOffset, std::size_t* hint) const {
  if (segments_.empty() || copyOffset < segments_.front().copy) return kNone;
  std::size_t index = copyOffset < segments_[*hint].copy ? 0 : *hint;
  while (index + 1 < segments_.size() && segments_[index + 1].copy <= copyOffset) ++index;
  *hint = index;
  return index;
}

std::size_t ExpandedPlaces::originalIn(std::size_t index, std::size_t copyOffset) const {
  if (index == kNone) return copyOffset;
  const Segment& segment = segments_[index];
  return segment.oneForOne ? segment.original + (copyOffset - segment.copy) : segment.original;
}

/**
 * Elements come in document order, so both counts, and the segment an element falls in, only
 * move forward. Where the copy's count went from `from` to `to` within one segment of bytes
 * copied as they stand, and the original's stands where `from` came from, the original's
 * count would step over the same bytes as the copy's: it takes their lines and columns over
 * without counting them again. Every byte a step reads lies between `from` and `to`.
 */
void ExpandedPlaces::placeElements(TiXmlDocument& document, const char* copy, const char* original,
                                   std::size_t utf8From) const {
  StampCount inCopy(copy, utf8From);
  StampCount inOriginal(original, utf8From);
  std::size_t hint = 0;
  for (TiXmlElement* element = nextElement(&document); element != nullptr;
       element = nextElement(element)) {
    TiXmlCursor& place = placeOf(*element);
    const std::size_t from = inCopy.offset();
    const std::size_t fromLine = inCopy.line();
    const std::size_t fromColumn = inCopy.column();
    const std::size_t at = inCopy.countToPlace(static_cast<std::size_t>(place.row),
                                               static_cast<std::size_t>(place.col));
    const std::size_t index = segmentOf(at, &hint);
    const std::size_t originalAt = originalIn(index, at);
    const bool alike = index != kNone && segments_[index].oneForOne &&
                       from >= segments_[index].copy && from >= utf8From &&
                       inOriginal.offset() >= utf8From &&
                       inOriginal.offset() == originalIn(index, from);
    if (alike) {
      const std::size_t lines = inCopy.line() - fromLine;
      inOriginal.resumeAt(
          originalAt, inOriginal.line() + lines,
          lines != 0 ? inCopy.column() : inOriginal.column() + (inCopy.column() - fromColumn));
    } else {
      inOriginal.countTo(originalAt);
    }
    placeAt(*element, inOriginal);
  }
}

// Before the first segment the copy holds the original as it stands; after, a segment of
// bytes copied as they stand holds the original's from its start up to the next segment.
std::size_t ExpandedPlaces::copyOffset(std::size_t original) const {
  if (segments_.empty() || original < segments_.front().copy) return original;
  for (std::size_t index = 0; index < segments_.size(); ++index) {
    const Segment& segment = segments_[index];
    if (segment.original > original) break;
    if (!segment.oneForOne) continue;
    const std::size_t offset = segment.copy + (original - segment.original);
    if (index + 1 == segments_.size() || offset < segments_[index + 1].copy) return offset;
  }
  return kNone;
}

bool ExpandedPlaces::placeElementsFromTags(TiXmlDocument& document, const char* copy,
                                           std::size_t copySize, std::size_t copyRoot,
                                           const char* original, std::size_t utf8From) const {
  StampCount inOriginal(original, utf8From);
  std::size_t hint = 0;
  return forEachStartTag(document, copy, copySize, copyRoot,
                         [&](TiXmlElement& element, std::size_t at) {
                           inOriginal.countTo(originalIn(segmentOf(at, &hint), at));
                           placeAt(element, inOriginal);
                         });
}

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv
