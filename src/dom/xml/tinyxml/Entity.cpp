#include "Entity.h"

#include <cstring>

#include "Markup.h"

namespace tolv {
namespace data {
namespace dom {
namespace xml {
namespace {

bool isDecimalDigit(char c) { return c >= '0' && c <= '9'; }

bool isHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

unsigned hexValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
  return static_cast<unsigned>(c - 'A' + 10);
}

// TinyXML reads a character reference's digits backwards from its ';' to the nearest 'x'
// (hexadecimal) or '#' (decimal); false where another byte stands first.
bool readCode(const char* semicolon, bool hex, unsigned long* code) {
  *code = 0;
  unsigned multiplier = 1;
  for (const char* q = semicolon - 1; *q != (hex ? 'x' : '#'); --q) {
    if (hex ? !isHexDigit(*q) : !isDecimalDigit(*q)) return false;
    // As in TinyXML, the product wraps at the width of unsigned before it is added.
    *code += static_cast<unsigned long>(multiplier *
                                        (hex ? hexValue(*q) : static_cast<unsigned>(*q - '0')));
    multiplier *= hex ? 16 : 10;
  }
  return true;
}

// The character references of TiXmlBase::GetEntity. TinyXML takes everything up to the next
// ';' and reads the digits back from there: whatever lies before them is skipped.
const char* characterReference(const char* p, EncodingName* value) {
  const bool hex = p[2] == 'x';
  if (hex && p[3] == '\0') return nullptr;
  const char* semicolon = std::strchr(p + (hex ? 3 : 2), ';');
  unsigned long code = 0;
  if (semicolon == nullptr || !readCode(semicolon, hex, &code)) return nullptr;
  // Only a declaration's encoding is collected, and only before TinyXML reads UTF-8, where
  // a reference stands for the one byte of its low bits.
  if (value != nullptr) value->add(static_cast<char>(code));
  return semicolon + 1;
}

}  // namespace

const char* skipEntity(const char* p, EncodingName* value) {
  if (p[1] == '#' && p[2] != '\0') return characterReference(p, value);
  static const struct {
    const char* text;
    char character;
  } kPredefined[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
  for (const auto& entity : kPredefined) {
    if (startsWith(p, entity.text)) {
      if (value != nullptr) value->add(entity.character);
      return p + std::strlen(entity.text);
    }
  }
  // An unknown entity: TinyXML drops the '&' and reads on.
  return p + 1;
}

bool exceedsOneByte(const char* p, const char* end) {
  unsigned long code = 0;
  return readCode(end - 1, p[2] == 'x', &code) && code > 0xFF;
}

bool readsPastOtherBytes(const char* p, const char* end) {
  const bool hex = p[2] == 'x';
  const char* q = p + (hex ? 3 : 2);
  while (hex ? isHexDigit(*q) : isDecimalDigit(*q)) ++q;
  return q != end - 1;
}

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv
