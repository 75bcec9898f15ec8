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
  };

  /// NUL bytes after the text: at least the four TinyXML may read past a cut UTF-8 sequence,
  /// and 16 so that the walk can load 16 bytes from any byte of the text.
  static constexpr std::size_t kPadding = 16;

  /// Copies `size` bytes of `data`, up to the first NUL byte among them.
  void assign(const char* data, std::size_t size);
  /**
   * Makes room for `size` bytes and returns where to write them. After writing, call
   * normalizeLineEnds(): the text then ends at its first NUL byte, as when TinyXML loads a file.
   */
  char* prepareBuffer(std::size_t size);
  /// Turns CR LF and lone CR into LF, as TinyXML does when it loads a file.
  void normalizeLineEnds();

  /// Walks the text as TinyXML will; see Verdict. May blank a DOCTYPE's internal subset.
  Verdict check(int maxDepth, int maxAttributes);

  /// The NUL-terminated, padded text.
  const char* text() const { return buffer_.get(); }
  /// Bytes before the terminating NUL.
  std::size_t size() const { return size_; }
  /// What the last check() measured.
  const Extent& extent() const { return extent_; }

 private:
  std::unique_ptr<char[]> buffer_;
  std::size_t size_ = 0;
  Extent extent_;
};

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv

#endif  // TOLV_DATA_SRC_DOM_XML_PREPAREDTEXT_H
