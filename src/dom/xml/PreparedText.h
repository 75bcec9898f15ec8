#ifndef TOLV_DATA_SRC_DOM_XML_PREPAREDTEXT_H
#define TOLV_DATA_SRC_DOM_XML_PREPAREDTEXT_H

#include <cstddef>
#include <memory>

namespace tolv {
namespace data {
namespace dom {
namespace xml {

/**
 * The copy of a text that TinyXML is given, and the check made on it first.
 *
 * TinyXML reads up to four bytes past the end of a text that ends inside a multi-byte UTF-8
 * sequence, so the copy always ends in kPadding NUL bytes. Before TinyXML sees the copy,
 * check() walks it once the way TinyXML will, without recursion or allocation, and measures
 * what TinyXML's recursion and attribute handling would cost. It also blanks a DOCTYPE's
 * internal subset, which TinyXML cannot read past, keeping every line break so that TinyXML's
 * line and column numbers stay those of the original text.
 */
class PreparedText {
 public:
  /// What check() found.
  enum class Verdict {
    kReady,              ///< TinyXML may parse the text.
    kTooDeep,            ///< Elements nest deeper than the maximum depth.
    kTooManyAttributes,  ///< One element carries more than the maximum of attributes.
    kBadDoctype,         ///< The DOCTYPE's internal subset or a literal in it never ends.
  };

  /// How far the last check() got: the deepest element it met (counting the element itself,
  /// open or empty) and the most attributes on one element, up to just past a limit. The
  /// tests hold them against the document TinyXML builds.
  struct Extent {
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
    /// Just past the end of the root element, or kNever.
    std::size_t rootEnd = kNever;
    /// Elements left open where the walk ran out of text.
    int openDepth = 0;
  };

  /// A place in the text as TinyXML counts it with a tab size of 1; both 1-based.
  struct Place {
    std::size_t line = 0;
    std::size_t column = 0;
  };

  /// No offset.
  static constexpr std::size_t kNever = static_cast<std::size_t>(-1);

  /// NUL bytes after the text: at least the four TinyXML may read past a cut UTF-8 sequence,
  /// and 16 so that the walk can load 16 bytes from any byte of the text.
  static constexpr std::size_t kPadding = 16;

  /// Copies `size` bytes of `data`, up to the first NUL byte among them.
  void assign(const char* data, std::size_t size);
  /**
   * Makes room for `size` bytes and returns where to write them. After writing, call
   * normalizeLineEnds(): the text then ends at its first NUL byte.
   */
  char* prepareBuffer(std::size_t size);
  /// As prepareBuffer(), keeping the bytes written so far, up to `size` of them.
  char* growBuffer(std::size_t size);
  /**
   * Turns CR LF and lone CR into LF, as TinyXML does when it loads a file. The text ends at
   * its first NUL byte: every byte after it becomes NUL.
   */
  void normalizeLineEnds();

  /**
   * Ends the text after the first `size` bytes written into the buffer of prepareBuffer(),
   * no more than it made room for.
   */
  void truncate(std::size_t size);

  /**
   * Walks the text as TinyXML will; see Verdict. May blank a DOCTYPE's internal subset. A text
   * that declares no encoding (neither a byte-order mark nor an XML declaration) and is valid
   * UTF-8 is then to be read as UTF-8: see forcesUtf8().
   */
  Verdict check(int maxDepth, int maxAttributes);

  /// Has TinyXML read the text as UTF-8 whatever its declaration says, as for a transcoding.
  void forceUtf8() { forcedUtf8_ = true; }
  /**
   * Whether TinyXML is to be told to read the text as UTF-8 (TIXML_ENCODING_UTF8); otherwise
   * it chooses by itself (TIXML_DEFAULT_ENCODING).
   */
  bool forcesUtf8() const { return forcedUtf8_; }

  /// Frees the text: text() is null and size() 0 afterwards; extent() stays.
  void release();

  /// The NUL-terminated, padded text.
  const char* text() const { return buffer_.get(); }
  /// Bytes before the terminating NUL.
  std::size_t size() const { return size_; }
  /// What the last check() measured.
  const Extent& extent() const { return extent_; }

  /// The place of the byte at `offset`, as TinyXML would stamp it; call after check().
  Place placeOf(std::size_t offset) const;
  /// The offset of the byte at `place` as placeOf() counts, or size() when the text ends first.
  std::size_t offsetOf(Place place) const;
  /**
   * How many elements TinyXML has open when it reaches `offset`, where it stopped: the walk
   * of check() over the text cut there by a NUL byte, which is put back afterwards. For
   * failed loads only; call after check().
   */
  int openElementsAt(std::size_t offset);
  /**
   * Whether TinyXML's 0-based line and column counts stay at or below `limit` everywhere in
   * the text; call after check(). Only a text longer than `limit` is counted.
   */
  bool countsWithin(std::size_t limit) const;

 private:
  Verdict walk(int maxDepth, int maxAttributes);
  std::size_t utf8From() const { return forcedUtf8_ ? 0 : extent_.utf8From; }

  std::unique_ptr<char[]> buffer_;
  std::size_t size_ = 0;
  Extent extent_;
  bool forcedUtf8_ = false;
};

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv

#endif  // TOLV_DATA_SRC_DOM_XML_PREPAREDTEXT_H
