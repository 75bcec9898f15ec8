#ifndef TOLV_DATA_SRC_DOM_XML_PREPAREDTEXT_H
#define TOLV_DATA_SRC_DOM_XML_PREPAREDTEXT_H

#include <cstddef>
#include <memory>
#include <string>

namespace tolv {
namespace data {
namespace dom {
namespace xml {

/**
 * The copy of a text that TinyXML is given. TinyXML reads up to four bytes past the end of a
 * text that ends inside a multi-byte UTF-8 sequence, so the copy always ends in kPadding NUL
 * bytes. How TinyXML will read it is TinyXmlReading's business (tinyxml/TinyXmlReading.h).
 */
class PreparedText {
 public:
  /// NUL bytes after the text: at least the four TinyXML may read past a cut UTF-8 sequence,
  /// and 16 so that the walk can load 16 bytes from any byte of the text.
  static constexpr std::size_t kPadding = 16;

  PreparedText() = default;
  // text() may point into the object itself.
  PreparedText(const PreparedText&) = delete;
  PreparedText& operator=(const PreparedText&) = delete;

  /// Copies `size` bytes of `data`, up to the first NUL byte among them.
  void assign(const char* data, std::size_t size);
  /// Takes `data` over as the text, up to its first NUL byte, padded in its own buffer.
  void adopt(std::string&& data);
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

  /// The text was written as UTF-8 from a wide encoding, whatever its declaration says, and
  /// TinyXML is to read it as UTF-8. prepareBuffer() clears the mark.
  void markTranscoded() { transcoded_ = true; }
  bool isTranscoded() const { return transcoded_; }

  /// Frees the text: text() is null and size() 0 afterwards.
  void release();

  /// The NUL-terminated, padded text.
  const char* text() const { return text_; }
  /// The same bytes, for those who change them in place and keep it NUL-terminated.
  char* buffer() { return text_; }
  /// Bytes before the terminating NUL.
  std::size_t size() const { return size_; }

 private:
  // Bytes, padding included, that a text may take inside the object: most texts loaded from
  // memory are short, and this spares them an allocation and its release on every load. None
  // under AddressSanitizer, which then sees every read past the padding as it did before.
#if defined(__SANITIZE_ADDRESS__)
  static constexpr std::size_t kInlineBytes = 0;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  static constexpr std::size_t kInlineBytes = 0;
#else
  static constexpr std::size_t kInlineBytes = 1024;
#endif
#else
  static constexpr std::size_t kInlineBytes = 1024;
#endif

  // Where `size` bytes and the padding go: inside the object when they fit, else on the heap.
  char* storageFor(std::size_t size, std::unique_ptr<char[]>* heap);

  char* text_ = nullptr;
  std::unique_ptr<char[]> heap_;
  // The storage of a text taken over by adopt().
  std::string adopted_;
  std::size_t size_ = 0;
  bool transcoded_ = false;
  char inline_[kInlineBytes > 0 ? kInlineBytes : 1];
};

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv

#endif  // TOLV_DATA_SRC_DOM_XML_PREPAREDTEXT_H
