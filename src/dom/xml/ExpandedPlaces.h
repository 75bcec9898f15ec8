#ifndef TOLV_DATA_SRC_DOM_XML_EXPANDEDPLACES_H
#define TOLV_DATA_SRC_DOM_XML_EXPANDEDPLACES_H

#include <cstddef>
#include <vector>

class TiXmlDocument;

namespace tolv {
namespace data {
namespace dom {
namespace xml {

/**
 * Where the bytes of a text with its entities replaced come from in the text as written:
 * bytes copied stand for themselves, bytes written in place of a reference (or supplied to a
 * tag) for the start of that reference (or tag).
 */
class ExpandedPlaces {
 public:
  /// From `copyOffset` on, the copy holds the bytes of the original from `original` on.
  void copied(std::size_t copyOffset, std::size_t original);
  /// From `copyOffset` on, the copy holds what stands for the original's byte at `original`.
  void replaced(std::size_t copyOffset, std::size_t original);

  /// The offset in the original of the copy's byte at `copyOffset`.
  std::size_t originalOffset(std::size_t copyOffset) const;

  /**
   * Gives every element of `document`, parsed from the NUL-terminated `copy`, the line and
   * column of its place in the NUL-terminated `original`: both counted as TinyXML counts
   * them, UTF-8 sequences as one column from `utf8From` on.
   */
  void placeElements(TiXmlDocument& document, const char* copy, const char* original,
                     std::size_t utf8From) const;

  /// The offset in the copy of the original's byte at `original`, where the copy holds it as
  /// it stands; kNone where it does not.
  std::size_t copyOffset(std::size_t original) const;

  /**
   * As placeElements(), for a document TinyXML read from the `copySize` bytes of `copy`
   * without counting places: from the elements' start tags in the copy, the root's at
   * `copyRoot`. False where
   * forEachStartTag() is.
   */
  bool placeElementsFromTags(TiXmlDocument& document, const char* copy, std::size_t copySize,
                             std::size_t copyRoot, const char* original,
                             std::size_t utf8From) const;

  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

 private:
  struct Segment {
    std::size_t copy;
    std::size_t original;
    bool oneForOne;
  };
  std::size_t segmentOf(std::size_t copyOffset, std::size_t* hint) const;
  std::size_t originalIn(std::size_t index, std::size_t copyOffset) const;

  std::vector<Segment> segments_;
};

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv

#endif  // TOLV_DATA_SRC_DOM_XML_EXPANDEDPLACES_H
