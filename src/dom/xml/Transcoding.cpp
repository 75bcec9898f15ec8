#include "Transcoding.h"

#include <cstdio>

#include "PreparedText.h"

namespace tolv {
namespace data {
namespace dom {
namespace xml {
namespace {

constexpr char32_t kByteOrderMark = 0xFEFF;
constexpr char32_t kFirstSurrogate = 0xD800;
constexpr char32_t kFirstLowSurrogate = 0xDC00;
constexpr char32_t kLastSurrogate = 0xDFFF;
constexpr char32_t kLastCodePoint = 0x10FFFF;

const char* nameOf(WideEncoding encoding) {
  switch (encoding) {
    case WideEncoding::kNone:
      return "8-bit";
    case WideEncoding::kUtf16LittleEndian:
      return "UTF-16LE";
    case WideEncoding::kUtf16BigEndian:
      return "UTF-16BE";
    case WideEncoding::kUtf32LittleEndian:
      return "UTF-32LE";
    case WideEncoding::kUtf32BigEndian:
      break;
  }
  return "UTF-32BE";
}

std::string hex(const char* format, char32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, format, static_cast<unsigned>(value));
  return text;
}

// The code unit of `Width` bytes at `p`.
template <std::size_t Width, bool BigEndian>
char32_t unitAt(const unsigned char* p) {
  char32_t unit = 0;
  for (std::size_t i = 0; i < Width; ++i) {
    unit = (unit << 8) | p[BigEndian ? i : Width - 1 - i];
  }
  return unit;
}

char* writeUtf8(char32_t c, char* out) {
  if (c < 0x80) {
    *out++ = static_cast<char>(c);
  } else if (c < 0x800) {
    *out++ = static_cast<char>(0xC0 | (c >> 6));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *out++ = static_cast<char>(0xE0 | (c >> 12));
    *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | (c >> 18));
    *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

bool isSurrogate(char32_t unit) { return unit >= kFirstSurrogate && unit <= kLastSurrogate; }

// Decodes the units, each a character or, in UTF-16, half of a surrogate pair, and writes
// them as UTF-8 from `begin` to `*end`. Empty when all are valid, else what is wrong with
// the unit where the writing stopped.
template <std::size_t Width, bool BigEndian>
std::string decode(const unsigned char* data, std::size_t size, char* begin, char** end) {
  const std::size_t units = size / Width;
  char* out = begin;
  std::size_t i = units > 0 && unitAt<Width, BigEndian>(data) == kByteOrderMark ? 1 : 0;
  std::string fault;
  for (; i < units; ++i) {
    char32_t c = unitAt<Width, BigEndian>(data + i * Width);
    if (c == 0) break;  // the text ends at its first NUL character, as an 8-bit text does
    if (Width == 2 && isSurrogate(c)) {
      const char32_t low = i + 1 < units ? unitAt<Width, BigEndian>(data + (i + 1) * Width) : 0;
      if (c >= kFirstLowSurrogate || low < kFirstLowSurrogate || low > kLastSurrogate) {
        fault = "a lone surrogate, " + hex("U+%04X", c);
        break;
      }
      c = 0x10000 + ((c - kFirstSurrogate) << 10) + (low - kFirstLowSurrogate);
      ++i;
    } else if (isSurrogate(c)) {
      fault = "the surrogate " + hex("U+%04X", c) + ", which is no character";
      break;
    } else if (c > kLastCodePoint) {
      fault = hex("0x%X", c) + ", past the last code point U+10FFFF";
      break;
    }
    out = writeUtf8(c, out);
  }
  if (fault.empty() && i == units && size % Width != 0) {
    fault = Width == 2 ? "an odd number of bytes" : "a length that is not a multiple of four bytes";
  }
  *end = out;
  return fault;
}

// A character that may start a mark-less wide text: one of ASCII's, which a document's first
// character is ('<' or white space) and so is what TinyXML could tell about.
bool isAsciiCharacter(int byte) { return byte > 0 && byte < 0x80; }

WideEncoding byteOrderMarkOf(const int* b) {
  // UTF-32 shows before UTF-16, whose little-endian mark starts UTF-32's.
  if (b[0] == 0 && b[1] == 0 && b[2] == 0xFE && b[3] == 0xFF) return WideEncoding::kUtf32BigEndian;
  if (b[0] == 0xFF && b[1] == 0xFE && b[2] == 0 && b[3] == 0) {
    return WideEncoding::kUtf32LittleEndian;
  }
  if (b[0] == 0xFE && b[1] == 0xFF) return WideEncoding::kUtf16BigEndian;
  if (b[0] == 0xFF && b[1] == 0xFE) return WideEncoding::kUtf16LittleEndian;
  return WideEncoding::kNone;
}

// Without a mark, the NUL bytes of the first two characters tell the encoding when the first
// is an ASCII character: 00 00 00 xx and xx 00 00 00 in UTF-32, 00 xx and xx 00 followed by
// a character other than U+0000 in UTF-16. No 8-bit document starts so: it would end at its
// first NUL byte, before its second byte. A second UTF-16 character with both bytes set (a
// root named U+4E2D, say) counts only in a text of whole units up to where it ends, at its
// first NUL character or its last byte, so that an 8-bit text cut off by a NUL first byte,
// such as "\0<a/>", stays the empty text it is. Nothing after that NUL character counts, so
// a reader can stop there.
// Whether two NUL bytes at an even offset, a NUL character of UTF-16, end the text.
bool holdsNulUnit(const char* data, std::size_t size) {
  for (std::size_t unit = 0; unit + 1 < size; unit += 2) {
    if (data[unit] == '\0' && data[unit + 1] == '\0') return true;
  }
  return false;
}

WideEncoding markLessEncodingOf(const int* b, const char* data, std::size_t size) {
  if (size < 4) return WideEncoding::kNone;
  if (b[0] == 0 && b[1] == 0 && b[2] == 0 && isAsciiCharacter(b[3])) {
    return WideEncoding::kUtf32BigEndian;
  }
  if (isAsciiCharacter(b[0]) && b[1] == 0 && b[2] == 0 && b[3] == 0) {
    return WideEncoding::kUtf32LittleEndian;
  }
  const bool bigEndian = b[0] == 0 && isAsciiCharacter(b[1]);
  const bool littleEndian = isAsciiCharacter(b[0]) && b[1] == 0;
  if ((!bigEndian && !littleEndian) || (b[2] | b[3]) == 0) return WideEncoding::kNone;
  const bool secondIsWhole =
      (b[2] == 0 || b[3] == 0) || size % 2 == 0 || holdsNulUnit(data + 4, size - 4);
  if (!secondIsWhole) return WideEncoding::kNone;
  return bigEndian ? WideEncoding::kUtf16BigEndian : WideEncoding::kUtf16LittleEndian;
}

}  // namespace

WideEncoding wideEncodingOf(const char* data, std::size_t size) {
  int b[4] = {-1, -1, -1, -1};  // -1 where the text is shorter
  for (std::size_t i = 0; i < size && i < 4; ++i) b[i] = static_cast<unsigned char>(data[i]);
  const WideEncoding marked = byteOrderMarkOf(b);
  return marked != WideEncoding::kNone ? marked : markLessEncodingOf(b, data, size);
}

std::size_t unitWidthOf(WideEncoding encoding) {
  switch (encoding) {
    case WideEncoding::kNone:
      return 1;
    case WideEncoding::kUtf16LittleEndian:
    case WideEncoding::kUtf16BigEndian:
      return 2;
    case WideEncoding::kUtf32LittleEndian:
    case WideEncoding::kUtf32BigEndian:
      break;
  }
  return 4;
}

bool transcodeToUtf8(const char* data, std::size_t size, WideEncoding encoding, PreparedText* text,
                     TranscodingFault* fault) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(data);
  const bool utf16 = unitWidthOf(encoding) == 2;
  // A UTF-16 unit becomes at most three bytes of UTF-8 (a pair of them four), a UTF-32 one four.
  char* const begin = text->prepareBuffer(utf16 ? size / 2 * 3 : size);
  char* end = begin;
  std::string problem;
  switch (encoding) {
    case WideEncoding::kNone:
      problem = "it is in no wide encoding";
      break;
    case WideEncoding::kUtf16LittleEndian:
      problem = decode<2, false>(bytes, size, begin, &end);
      break;
    case WideEncoding::kUtf16BigEndian:
      problem = decode<2, true>(bytes, size, begin, &end);
      break;
    case WideEncoding::kUtf32LittleEndian:
      problem = decode<4, false>(bytes, size, begin, &end);
      break;
    case WideEncoding::kUtf32BigEndian:
      problem = decode<4, true>(bytes, size, begin, &end);
      break;
  }
  text->truncate(static_cast<std::size_t>(end - begin));
  text->markTranscoded();
  if (problem.empty()) return true;
  fault->description = std::string("not valid ") + nameOf(encoding) + ": " + problem;
  fault->offset = text->size();
  return false;
}

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv
