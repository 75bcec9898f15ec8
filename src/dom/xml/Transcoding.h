#ifndef TOLV_DATA_SRC_DOM_XML_TRANSCODING_H
#define TOLV_DATA_SRC_DOM_XML_TRANSCODING_H

#include <cstddef>
#include <string>

namespace tolv {
namespace data {
namespace dom {
namespace xml {

class PreparedText;

/// The encodings TinyXML cannot read: a text in one of them is transcoded to UTF-8 first.
enum class WideEncoding {
  kNone,  ///< An 8-bit text, which TinyXML reads as it is.
  kUtf16LittleEndian,
  kUtf16BigEndian,
  kUtf32LittleEndian,
  kUtf32BigEndian,
};

/// Why a text is not valid in its wide encoding, and where.
struct TranscodingFault {
  /// What is wrong, for a person, without a final full stop.
  std::string description;
  /// The offset in the UTF-8 written before the fault, which is where the fault stands.
  std::size_t offset = 0;
};

/**
 * The wide encoding of the `size` bytes at `data`: told by a byte-order mark or, without one,
 * by the NUL bytes of its first two characters, the first of them an ASCII character ('<' or
 * the white space before it); a second UTF-16 character with both bytes set counts where the
 * text is of whole units up to its first NUL character, or to its end when it has none, so
 * that no byte after a NUL character changes the encoding. kNone for any other text.
 */
WideEncoding wideEncodingOf(const char* data, std::size_t size);

/// The bytes of one code unit of `encoding`: 1 for kNone, 2 for UTF-16, 4 for UTF-32.
std::size_t unitWidthOf(WideEncoding encoding);

/**
 * Writes the `size` bytes at `data`, a text in `encoding`, into `text` as UTF-8 without its
 * byte-order mark, up to its first U+0000 character, and marks `text` transcoded.
 * False when the text is not valid in its encoding: `fault` then says why, and `text` holds
 * the UTF-8 of what comes before the fault, so that its place can be counted.
 */
bool transcodeToUtf8(const char* data, std::size_t size, WideEncoding encoding, PreparedText* text,
                     TranscodingFault* fault);

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv

#endif  // TOLV_DATA_SRC_DOM_XML_TRANSCODING_H
