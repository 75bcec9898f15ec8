#ifndef TOLV_DATA_TOOLS_TEXTEND_H
#define TOLV_DATA_TOOLS_TEXTEND_H

#include <cstddef>
#include <string>

namespace tolv {
namespace tools {

/**
 * Follows a text as its bytes come in, for a reader of a stream that may never end (standard
 * input of /dev/zero or /dev/urandom): where the library's reading of it ends, and whether it
 * has grown past what the library can load.
 *
 * The library reads a text up to its first NUL byte, or in UTF-16 or UTF-32 up to its first
 * NUL character, a unit of NUL bytes at a multiple of its width; the width is told by the
 * first four bytes, by a byte-order mark or by the NUL bytes of the first two characters, the
 * first an ASCII character. Nothing after that end changes how the text loads.
 */
class TextEnd {
 public:
  /// Bytes a text needs before its encoding is told; a shorter one is read to its end.
  static constexpr std::size_t kStart = 4;

  /**
   * Looks at the bytes of `text` that came since the last call (the text only grows): the
   * length of the text up to and with the unit that ends it, at least kStart, or npos while
   * it goes on.
   */
  std::size_t endIn(const std::string& text);

  /**
   * Whether the bytes looked at hold more lines, or a longer line, than TinyXML can count,
   * whatever follows them: the library then refuses the text as too large. The counts are
   * lower bounds of TinyXML's (which reads a UTF-8 sequence as one column and may step over
   * the bytes after a lead byte), taken only once the text is long enough to reach them.
   */
  bool tooLarge() const { return tooLarge_; }

 private:
  void tellWidth(const std::string& text);
  char32_t unitAt(const std::string& text, std::size_t at) const;
  void count(const std::string& text, std::size_t to);

  std::size_t width_ = 0;  // 0 until the start is in
  bool bigEndian_ = false;
  std::size_t scanned_ = 0;
  std::size_t counted_ = 0;
  std::size_t lineEnds_ = 0;
  std::size_t columns_ = 0;
  std::size_t covered_ = 0;  // bytes after a byte past ASCII, which a UTF-8 step may take
  bool tooLarge_ = false;
};

}  // namespace tools
}  // namespace tolv

#endif  // TOLV_DATA_TOOLS_TEXTEND_H
