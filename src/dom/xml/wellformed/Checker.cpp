/*
 * Runs the well-formedness check and supplies what its grammar functions share: noting faults,
 * stepping over characters, reading names and judging references. checkWellFormed() builds a
 * Checker, whose run() lets document() drive the reading. The readers share the cursor p_, and a
 * false answer travels back up through their callers to run(). The reason for it lies in fault_ or
 * gaveUp_, from which run() makes the result. A Checker serves one run, since p_ is not rewound
 * and fault_ is moved out.
 */
#include "Checker.h"

#include <cstdio>
#include <cstring>
#include <utility>

namespace tolv {
namespace data {
namespace dom {
namespace xml {
namespace wellformed {
namespace {

// Bytes of a name a description quotes at most.
constexpr std::size_t kQuoted = 40;

// Pads to at least four hexadecimal digits: 0x1 gives U+0001, 0x10FFFF gives U+10FFFF. Even a full
// 32-bit value fits the buffer.
std::string codePoint(std::uint32_t c) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(c));
  return buffer;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

}  // namespace

// A declaration whose grammar breaks at a parameter-entity reference breaks for it.
bool Checker::fail(const char* at, std::string description) {
  // The caller's description is replaced only if the fault lies at the cursor and a name follows
  // the '%'; a bare '%' keeps it.
  if (inDeclaration_ && at == p_ && *at == '%' && isNameStartAt(at + 1)) {
    description =
        "a parameter-entity reference cannot stand inside a declaration in the "
        "internal subset";
  }
  // The first fault wins, so a caller may fail again while unwinding without hiding it. After
  // giveUp() nothing is noted.
  if (!fault_.found() && !gaveUp_) {
    fault_.offset = static_cast<std::size_t>(at - text_);
    fault_.description = std::move(description);
  }
  return false;
}

bool Checker::failExpected(const char* what, const char* where) {
  return fail(p_, std::string(where) + " must have " + what + " here");
}

std::string Checker::quoted(std::string_view name) {
  if (name.size() <= kQuoted) return "'" + std::string(name) + "'";
  // The byte at the cut is in range, as the name is longer than kQuoted. Backing over continuation
  // bytes keeps a character whole: if a two-byte character starts at byte 39, the cut moves from
  // 40 to 39.
  std::size_t length = kQuoted;
  while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80) --length;
  return "'" + std::string(name.substr(0, length)) + "...'";
}

// UTF-8 as Unicode defines it: no overlong forms, no surrogates, nothing past U+10FFFF. In an
// 8-bit encoding every byte is a character, one that the text may hold.
bool Checker::decode(const char* p, std::uint32_t* c, int* length) const {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  // In an 8-bit encoding 0xA0 stands for each byte from 0x80 up, so callers must test utf8_ before
  // they classify the value as a name character.
  if (u[0] < 0x80 || !utf8_) {
    *c = u[0] < 0x80 ? u[0] : 0xA0;
    *length = 1;
    return true;
  }
  int n = 0;
  std::uint32_t value = 0;
  // The smallest value that needs n bytes, which exposes overlong forms: E0 80 80 decodes to 0,
  // below 0x800, and is refused.
  std::uint32_t least = 0;
  if (u[0] >= 0xC2 && u[0] <= 0xDF) {
    n = 2, value = u[0] & 0x1F, least = 0x80;
  } else if (u[0] >= 0xE0 && u[0] <= 0xEF) {
    n = 3, value = u[0] & 0x0F, least = 0x800;
  } else if (u[0] >= 0xF0 && u[0] <= 0xF4) {
    n = 4, value = u[0] & 0x07, least = 0x10000;
  } else {
    return false;
  }
  // The NUL that ends the text is no continuation byte, so a sequence cut short there stops the
  // loop before it reads further.
  for (int i = 1; i < n; ++i) {
    if ((u[i] & 0xC0) != 0x80) return false;
    value = (value << 6) | (u[i] & 0x3F);
  }
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value < 0xE000)) return false;
  *c = value;
  *length = n;
  return true;
}

// Moves p_ only on success, so that a fault points at the first byte of the character.
bool Checker::stepWideCharacter() {
  std::uint32_t c = 0;
  int length = 0;
  if (!decode(p_, &c, &length)) {
    return fail(p_, transcoded_ ? "a character cannot be read"
                                : "the text is not valid UTF-8, and declares no other encoding");
  }
  if (!isLiteralChar(c, version_)) {
    if (version_ == XmlVersion::k11 && isRestricted11(c)) {
      return fail(p_, "the character " + codePoint(c) +
                          " may stand in XML 1.1 only as a character reference");
    }
    return fail(p_, "the character " + codePoint(c) + " is not allowed in XML");
  }
  p_ += length;
  return true;
}

// XML 1.1 reads NEL and U+2028 as line ends, and so as white space.
bool Checker::skipLineEnds(const char* start) {
  for (;;) {
    if (isSpace(*p_)) {
      ++p_;
    } else if (utf8_ &&
               (std::strncmp(p_, "\xC2\x85", 2) == 0 || std::strncmp(p_, "\xE2\x80\xA8", 3) == 0)) {
      p_ += p_[0] == '\xC2' ? 2 : 3;
    } else {
      // Measured from where skipSpace() began, not from where this loop did: a plain space before
      // a wide letter still counts as white space.
      return p_ != start;
    }
  }
}

bool Checker::requireSpace(const char* where) {
  return skipSpace() || failExpected("white space", where);
}

// Only peeks: p_ stays and no fault is noted. In an 8-bit encoding every byte from 0x80 up may
// start a name.
bool Checker::isNameStartAt(const char* p) const {
  const auto byte = static_cast<unsigned char>(*p);
  if (byte < 0x80) return isAsciiNameStart(byte);
  std::uint32_t c = 0;
  int length = 0;
  return decode(p, &c, &length) && (!utf8_ || isWideNameStart(c));
}

bool Checker::readWideName(std::string_view* name, const char* what) {
  const char* const start = p_;
  if (!isNameStartAt(p_)) {
    // A malformed or forbidden character gets its own fault from stepCharacter(). A legal one that
    // cannot start a name is stepped over, so p_ is put back for the fault below.
    if (static_cast<unsigned char>(*p_) >= 0x80 && !stepCharacter()) return false;
    p_ = start;
    return fail(p_, std::string(what) + " must start with a letter, '_' or ':'");
  }
  std::uint32_t c = 0;
  int length = 1;
  if (static_cast<unsigned char>(*p_) >= 0x80) decode(p_, &c, &length);
  p_ += length;
  for (;;) {
    while (isAsciiNameChar(static_cast<unsigned char>(*p_))) ++p_;
    if (static_cast<unsigned char>(*p_) < 0x80) break;
    // stepCharacter() meets the same broken sequence and notes the fault.
    if (!decode(p_, &c, &length)) return stepCharacter();
    if (utf8_ && !isWideNameChar(c)) {
      // Every name in markup ends at ASCII, or in XML 1.1 at a line end.
      const bool lineEnd = version_ == XmlVersion::k11 && (c == 0x85 || c == 0x2028);
      if (lineEnd || !isLiteralChar(c, version_)) break;
      return fail(p_, "the character " + codePoint(c) + " cannot stand in a name");
    }
    p_ += length;
  }
  // The view points into the text and copies nothing, so it is good only as long as the text is.
  if (name != nullptr) *name = std::string_view(start, static_cast<std::size_t>(p_ - start));
  return true;
}

// Unlike a name, a token may start with any name character, such as a digit. A character that
// cannot belong to it just ends it; only an empty token is a fault here.
bool Checker::readNmtoken(const char* what) {
  const char* const start = p_;
  for (;;) {
    const auto byte = static_cast<unsigned char>(*p_);
    std::uint32_t c = 0;
    int length = 1;
    if (byte < 0x80 ? !isAsciiNameChar(byte)
                    : !decode(p_, &c, &length) || (utf8_ && !isWideNameChar(c))) {
      break;
    }
    p_ += length;
  }
  return p_ != start || fail(p_, std::string(what) + " must be a name token");
}

// Leaves p_ alone on a mismatch, so that callers can try one word after another. What follows the
// word is not looked at: "versions" matches "version".
bool Checker::skipKeyword(const char* word) {
  const std::size_t length = std::strlen(word);
  if (std::strncmp(p_, word, length) != 0) return false;
  p_ += length;
  return true;
}

// At an '&': a character reference or an entity reference, with its ';'.
bool Checker::readReference(ReferenceSite site) {
  const char* const start = p_++;
  if (*p_ == '#') return checkCharacterReference(start);
  std::string_view name;
  // Tested before readName(), so that a stray '&' gets advice on escaping instead of a complaint
  // about a name.
  if (!isNameStartAt(p_)) {
    return fail(start, "'&' must start a reference such as &amp; or &#38;, or be written &amp;");
  }
  if (!readName(&name, "an entity name")) return false;
  if (*p_ != ';')
    return fail(p_, "the entity reference &" + std::string(name) + " must end with ';'");
  ++p_;
  return checkEntityReference(start, name, site);
}

// Unwinds like a fault but notes none; run() then reports the check as incomplete.
bool Checker::giveUp() {
  gaveUp_ = true;
  return false;
}

bool Checker::checkCharacterReference(const char* start, std::uint32_t* referred) {
  ++p_;
  const bool hex = *p_ == 'x';
  if (hex) ++p_;
  const char* const digits = p_;
  std::uint32_t value = 0;
  while (hex ? isHexDigit(*p_) : isDigit(*p_)) {
    const int digit = isDigit(*p_) ? *p_ - '0' : (*p_ | 0x20) - 'a' + 10;
    // Once past 0x10FFFF the value stops growing while the digits are still consumed, so a long
    // number cannot wrap round to a legal character. For &#x41; it goes 4, then 4 * 16 + 1 = 65.
    if (value <= 0x10FFFF) value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
    ++p_;
  }
  if (p_ == digits || *p_ != ';') {
    return fail(start, hex ? "a character reference &#x...; must hold hexadecimal digits and end "
                             "with ';'"
                           : "a character reference &#...; must hold decimal digits and end "
                             "with ';'");
  }
  ++p_;
  if (referred != nullptr) *referred = value;
  if (!isReferableChar(value, version_)) {
    return fail(start, "the character reference " +
                           std::string(start, static_cast<std::size_t>(p_ - start)) +
                           " names a character not allowed in XML");
  }
  return true;
}

bool Checker::checkEntityReference(const char* start, std::string_view name, ReferenceSite site) {
  static constexpr std::string_view kPredefined[] = {"amp", "lt", "gt", "quot", "apos"};
  for (const std::string_view predefined : kPredefined) {
    if (name == predefined) return true;
  }
  // An entity value's references are read when the entity is used, not where it is declared.
  if (site == ReferenceSite::kEntityValue) return true;
  // The map is null until an entity is declared; the empty iterator is then never compared, as the
  // test below checks the map first.
  const auto found = entities_ ? entities_->find(name) : decltype(entities_->find(name))();
  if (!entities_ || found == entities_->end()) {
    if (site == ReferenceSite::kDefaultValue) {
      if (undeclaredInDefault_ == nullptr) undeclaredInDefault_ = start, undeclaredName_ = name;
      return true;
    }
    // Only a document whose declarations are all in view can tell an undeclared entity.
    const bool allDeclarationsSeen =
        !hasDoctype_ || standalone_ || (!externalSubset_ && !parameterReferences_);
    // With an external subset and no standalone='yes', for instance, the declaration may stand out
    // of view, so the reference passes.
    if (!allDeclarationsSeen) return true;
    return fail(start, "the entity " + quoted(name) + " is referenced but never declared");
  }
  const EntityFacts& facts = found->second;
  if (facts.unparsed) {
    return fail(start, "the unparsed entity " + quoted(name) + " cannot be referenced in text");
  }
  // Entity values have returned above, so a site other than content is an attribute's value or its
  // default.
  if (site != ReferenceSite::kContent && facts.external) {
    return fail(start, "an attribute value cannot refer to the external entity " + quoted(name));
  }
  if (site != ReferenceSite::kContent && facts.holdsOpen) {
    return fail(start, "the entity " + quoted(name) +
                           " holds a '<', which an attribute value cannot take in");
  }
  return true;
}

WellFormedFault Checker::run() {
  // The answer can be dropped, because fault_ and gaveUp_ hold the outcome.
  document();
  if (gaveUp_) {
    WellFormedFault unknown;
    unknown.complete = false;
    return unknown;
  }
  if (!fault_.found() && root_ != nullptr) {
    fault_.rootOffset = static_cast<std::size_t>(root_ - text_);
  }
  return std::move(fault_);
}

}  // namespace wellformed

WellFormedFault checkWellFormed(const PreparedText& text) {
  return wellformed::Checker(text.text(), text.isTranscoded()).run();
}

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv
