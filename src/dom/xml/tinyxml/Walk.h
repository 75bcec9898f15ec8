#ifndef TOLV_DATA_SRC_DOM_XML_TINYXML_WALK_H
#define TOLV_DATA_SRC_DOM_XML_TINYXML_WALK_H

#include <cstddef>

namespace tolv {
namespace data {
namespace dom {
namespace xml {

/// What a walk found.
enum class WalkVerdict {
  kReady,                ///< TinyXML may parse the text.
  kTooDeep,              ///< Elements nest deeper than the maximum depth.
  kTooManyAttributes,    ///< One element carries more than the maximum of attributes.
  kUnterminatedDoctype,  ///< The DOCTYPE's internal subset or a literal in it never ends.
};

/// What a walk found: how far the text goes, in the deepest element it met (counting the
/// element itself, open or empty) and the most attributes on one element, up to just past a
/// limit, which the tests hold against the document TinyXML builds; and where TinyXML will
/// read otherwise than written, drop content or stop, for the load report.
struct WalkFindings {
  /// No offset.
  static constexpr std::size_t kNever = static_cast<std::size_t>(-1);

  int depth = 0;
  int attributes = 0;
  /// Where the walk stopped for a verdict other than kReady: the offset of the '<' that
  /// starts the element or the DOCTYPE concerned.
  std::size_t stopOffset = 0;
  /// The text holds nothing but what TinyXML skips as white space.
  bool blank = false;
  /// From this offset on TinyXML counts a UTF-8 sequence as one column: 0 after a
  /// byte-order mark or where TinyXML is told to read UTF-8, the '<' of a declaration that
  /// names UTF-8, else kNever.
  std::size_t utf8From = kNever;
  /// A declaration names an encoding other than UTF-8, which TinyXML then reads byte by byte.
  bool declaresLegacy = false;
  /// The first thing TinyXML reads but keeps out of the tree, or kNever: an unknown node
  /// (neither element, comment, CDATA, declaration nor processing instruction) anywhere; a
  /// top-level CDATA section or text; after the root element anything but a comment or a
  /// processing instruction. A comment or other markup that never ends counts too.
  std::size_t droppedOffset = kNever;
  /// The first '&' in an element's text or quoted attribute value that TinyXML reads as no
  /// reference (an entity other than the five predefined ones, or a bare '&'): it drops the
  /// '&' and reads what follows as text. kNever where there is none.
  std::size_t unexpandedOffset = kNever;
  /// The '&' of the first character reference that holds more than digits between its "&#" or
  /// "&#x" and the next ';': TinyXML reads it up to that ';', wherever it stands, and drops
  /// what lies between, markup included. kNever where there is none.
  std::size_t droppingReferenceOffset = kNever;
  /// The '&' of a character reference TinyXML cannot read (no ';' follows it, or the digits
  /// before that ';' do not reach back to its '#' or 'x'), where TinyXML then stops, and so
  /// did the walk. kNever where there is none.
  std::size_t unreadableReferenceOffset = kNever;
  /// The '&' of the first character reference in an element's text or quoted attribute value
  /// that stands for a code above 0xFF where TinyXML reads the text byte by byte: it keeps only
  /// the low byte. kNever where there is none, and wherever the text is read as UTF-8.
  std::size_t wideReferenceOffset = kNever;
  /// The first processing instruction TinyXML ends at a '>' that is not its "?>", followed by
  /// something other than markup, which TinyXML then reads as text. kNever where there is none.
  std::size_t splitInstructionOffset = kNever;
  /// Just past the end of the root element, or kNever.
  std::size_t rootEnd = kNever;
  /// Elements left open where the walk ran out of text.
  int openDepth = 0;
};

/**
 * Walks the NUL-terminated `text`, followed by at least 16 NUL bytes of padding, once the way
 * TinyXML 2.6 will read it, without recursion or allocation, and records in `findings`, from
 * scratch, what TinyXML's recursion and attribute handling would cost; `utf8`: TinyXML is told to
 * read UTF-8. It stops at the first element past `maxDepth` or with more than `maxAttributes`. It
 * blanks a DOCTYPE's internal subset, which TinyXML cannot read past, keeping every line break so
 * that TinyXML's line and column numbers stay those of the original text.
 */
WalkVerdict walkAsTinyXml(char* text, int maxDepth, int maxAttributes, bool utf8,
                          WalkFindings* findings);

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv

#endif  // TOLV_DATA_SRC_DOM_XML_TINYXML_WALK_H
