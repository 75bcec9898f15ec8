/*
 * Rewrites text so that control characters and malformed UTF-8 come out as visible ASCII escapes.
 * The markup and terminal escapers walk their input one sequence at a time: utf8SequenceLength()
 * judges the bytes at the current position, and its answer decides between copying them and
 * writing an escape. A length of 0 still moves the walk on by one byte, so it ends on any input
 * and decoding starts afresh at the next byte. No state is kept between calls.
 */
#include "Escaping.h"

#include <cstdio>

namespace tolv {
namespace tools {
namespace {

// Goes through unsigned char because plain char may be signed, and 0xC2 would then compare as a
// negative number.
unsigned byteAt(const std::string& text, std::size_t at) {
  return static_cast<unsigned char>(text[at]);
}

bool isContinuation(const std::string& text, std::size_t at) {
  return at < text.size() && (byteAt(text, at) & 0xC0U) == 0x80U;
}

// C0 and DEL; C1 is U+0080 to U+009F, which UTF-8 writes as C2 80 to C2 9F.
bool isAsciiControl(unsigned byte) { return byte < 0x20U || byte == 0x7FU; }
bool isC1Control(const std::string& text, std::size_t at, std::size_t length) {
  return length == 2 && byteAt(text, at) == 0xC2U && byteAt(text, at + 1) < 0xA0U;
}

std::string hexReference(const char* format, unsigned value) {
  char reference[16];
  std::snprintf(reference, sizeof reference, format, value);
  return reference;
}

}  // namespace

std::size_t utf8SequenceLength(const std::string& text, std::size_t at) {
  const unsigned lead = byteAt(text, at);
  if (lead < 0x80U) return 1;
  std::size_t length = 0;
  unsigned codePoint = 0;
  // C0 and C1 could only lead overlong two-byte forms, and leads past F4 only code points beyond
  // U+10FFFF.
  if (lead >= 0xC2U && lead <= 0xDFU) {
    length = 2;
    codePoint = lead & 0x1FU;
  } else if (lead >= 0xE0U && lead <= 0xEFU) {
    length = 3;
    codePoint = lead & 0x0FU;
  } else if (lead >= 0xF0U && lead <= 0xF4U) {
    length = 4;
    codePoint = lead & 0x07U;
  } else {
    return 0;
  }
  // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
  for (std::size_t i = 1; i < length; ++i) {
    if (!isContinuation(text, at + i)) return 0;
    codePoint = (codePoint << 6U) | (byteAt(text, at + i) & 0x3FU);
  }
  const bool overlong =
      (length == 3 && codePoint < 0x800U) || (length == 4 && codePoint < 0x10000U);
  const bool surrogate = codePoint >= 0xD800U && codePoint <= 0xDFFFU;
  return overlong || surrogate || codePoint > 0x10FFFFU ? 0 : length;
}

std::string escapeMarkup(const std::string& text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const unsigned byte = byteAt(text, at);
    const std::size_t length = utf8SequenceLength(text, at);
    if (byte == '&') {
      escaped += "&amp;";
    } else if (byte == '<') {
      escaped += "&lt;";
    } else if (byte == '"') {
      escaped += "&quot;";
    } else if (length == 0 || isAsciiControl(byte)) {
      escaped += hexReference("&#x%X;", byte);
    } else if (isC1Control(text, at, length)) {
      // The second byte equals the code point here: C2 85 is U+0085 and becomes &#x85;.
      escaped += hexReference("&#x%X;", byteAt(text, at + 1));
    } else {
      escaped.append(text, at, length);
    }
    at += length == 0 ? 1 : length;
  }
  return escaped;
}

std::string escapeTerminal(const std::string& text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const unsigned byte = byteAt(text, at);
    const std::size_t length = utf8SequenceLength(text, at);
    if (byte == '\\') {
      escaped += "\\\\";
    } else if (length == 0 || isAsciiControl(byte)) {
      escaped += hexReference("\\x%02X", byte);
    } else if (isC1Control(text, at, length)) {
      // Both bytes are written, so C2 85 becomes \xC2\x85, where escapeMarkup() writes the one
      // code point.
      escaped += hexReference("\\x%02X", byte) + hexReference("\\x%02X", byteAt(text, at + 1));
    } else {
      escaped.append(text, at, length);
    }
    at += length == 0 ? 1 : length;
  }
  return escaped;
}

// Outside its strings a JSON text holds ASCII without DEL, so every DEL and C1 control found
// is inside a string; valid UTF-8 has a C2 byte only as the lead of a two-byte sequence.
std::string escapeJsonControls(const std::string& json) {
  if (json.find_first_of("\x7F\xC2") == std::string::npos) return json;
  std::string escaped;
  escaped.reserve(json.size());
  for (std::size_t at = 0; at < json.size(); ++at) {
    const unsigned byte = byteAt(json, at);
    if (byte == 0x7FU) {
      escaped += hexReference("\\u%04x", byte);
    } else if (at + 1 < json.size() && isC1Control(json, at, 2)) {
      // The increment consumes the second byte as well, so the loop goes on after the pair.
      escaped += hexReference("\\u%04x", byteAt(json, ++at));
    } else {
      escaped += json[at];
    }
  }
  return escaped;
}

std::string firstCharacters(const std::string& text, std::size_t characters) {
  std::size_t at = 0;
  for (std::size_t count = 0; at < text.size() && count < characters; ++count) {
    const std::size_t length = utf8SequenceLength(text, at);
    // Stops on sequence boundaries only: one character of C3 A9 21 moves `at` to 2.
    at += length == 0 ? 1 : length;
  }
  return text.substr(0, at);
}

}  // namespace tools
}  // namespace tolv
