#include "LoadReporting.h"

#include <tinyxml.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <utility>

#include "DescriptionBytes.h"
#include "InternalSubset.h"
#include "LoadLimits.h"
#include "MalformedDetail.h"
#include "tinyxml/Markup.h"

namespace tolv {
namespace data {
namespace dom {
namespace xml {
namespace {

using description::isNameChar;
using description::isWhiteSpace;
using description::kQuoted;

// As TinyXML tells an element from other markup by the byte after '<'.
bool startsElement(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 127 || std::isalpha(byte) != 0 || c == '_';
}

// "<?xml" in any case, not followed by more of a name, as a processing instruction would be.
bool isDeclaration(const char* p) {
  static const char kStart[] = "<?xml";
  for (std::size_t i = 0; i < sizeof kStart - 1; ++i) {
    if (std::tolower(static_cast<unsigned char>(p[i])) != kStart[i]) return false;
  }
  return !isNameChar(p[sizeof kStart - 1]);
}

bool endsLine(char c) { return c == '\0' || c == '\n' || c == '\r'; }

// The text from `p` up to and with `last` (or up to the end of the line), cut after kQuoted
// bytes: enough to find it.
std::string quoteThrough(const char* p, char last) {
  std::size_t length = 0;
  while (!endsLine(p[length]) && length < kQuoted) {
    if (p[length++] == last) return std::string(p, length);
  }
  if (endsLine(p[length])) return std::string(p, length);
  // Not inside a UTF-8 sequence.
  while (length > 0 && (static_cast<unsigned char>(p[length]) & 0xC0) == 0x80) --length;
  return std::string(p, length) + "...";
}

// The start of what TinyXML dropped, up to its first '>' and on one line.
std::string quoteAt(const char* p) { return quoteThrough(p, '>'); }

// What TinyXML keeps out of the tree at `p`, in words that say where it stands.
std::string droppedDescription(const char* p, bool afterRoot) {
  const std::string quote = quoteAt(p);
  if (!afterRoot) {
    if (*p != '<' || startsWith(p, "<![CDATA[")) {
      return "text before the root element is not part of the tree: " + quote;
    }
    if (p[1] == '!' || p[1] == '?') {
      return "markup TinyXML cannot read is not part of the tree: " + quote;
    }
    return "an element TinyXML cannot read is not part of the tree: " + quote;
  }
  if (*p != '<' || startsWith(p, "<![CDATA[")) {
    return "text after the root element is not part of the tree";
  }
  if (startsWith(p, "<!--")) {
    return "a comment after the root element never ends, and what it holds is not part of the "
           "tree: " +
           quote;
  }
  const char* what = "markup TinyXML cannot read";
  if (startsWith(p, "</")) {
    what = "an end tag";
  } else if (startsWith(p, "<!DOCTYPE")) {
    what = "a DOCTYPE";
  } else if (isDeclaration(p)) {
    what = "an XML declaration";
  } else if (startsElement(p[1])) {
    return "a second top-level element is not part of the tree";
  }
  return std::string(what) + " after the root element is not part of the tree: " + quote;
}

// What TinyXML does with the '&' at `p` that starts no reference it knows: an entity reference
// keeps its name and ';' as text, a bare '&' just goes.
std::string unexpandedDescription(const char* p, const InternalSubset* subset) {
  std::size_t length = 1;
  while (length < kQuoted && isNameChar(p[length])) ++length;
  const std::string name(p + 1, length - 1);
  if (!name.empty() && p[length] == ';') {
    const std::string why =
        subset != nullptr ? subset->whyNotReplaced(name) : "nothing in the text declares it";
    return "the entity reference &" + name + "; is not expanded (" + why + "): TinyXML keeps " +
           name + "; as text";
  }
  return "TinyXML drops an '&' that starts no reference: &" + name;
}

// The character reference at `p`, read up to the next ';' with what stands in it.
std::string droppingReferenceDescription(const char* p) {
  return "TinyXML reads a character reference up to the next ';' and drops what stands "
         "between: " +
         quoteThrough(p, ';');
}

// The character reference at `p` that TinyXML cannot read, as far as it goes: up to its ';'
// or to what cannot stand in a reference.
std::string unreadableReferenceDescription(const char* p) {
  std::size_t length = 2;
  while (length < kQuoted && isNameChar(p[length])) ++length;
  // A reference cut short ends before a UTF-8 sequence, not inside it.
  while (length > 2 && (static_cast<unsigned char>(p[length]) & 0xC0) == 0x80) --length;
  if (p[length] == ';') ++length;
  const std::string reference(p, length);
  const char* const why = std::strchr(p, ';') == nullptr
                              ? "no ';' follows it"
                              : "it takes nothing but digits between '&#' or '&#x' and the next "
                                "';'";
  return "TinyXML cannot read the character reference " + reference + " here: " + why;
}

// The character reference at `p`, whose code is above 0xFF, in a text TinyXML reads byte by
// byte; `declared`: the text declares an encoding other than UTF-8.
std::string wideReferenceDescription(const char* p, bool declared) {
  return "the character reference " + quoteThrough(p, ';') +
         " cannot be held: TinyXML reads this text byte by byte (" +
         (declared ? "it declares an encoding other than UTF-8"
                   : "it declares no encoding and is not valid UTF-8") +
         ") and keeps only the low byte of a reference above U+00FF";
}

// `follows` says what becomes of the text after the '>'.
std::string splitInstructionDescription(const char* p, const char* follows) {
  return std::string("TinyXML ends a processing instruction at its first '>', not at '?>', and ") +
         follows + ": " + quoteAt(p);
}

// The encoding a document declares when TinyXML reads it byte by byte, else null.
const char* legacyEncoding(const TiXmlDocument& document, const TinyXmlReading& reading) {
  if (reading.findings().utf8From != WalkFindings::kNever) return nullptr;
  for (const TiXmlNode* node = document.FirstChild(); node != nullptr; node = node->NextSibling()) {
    const TiXmlDeclaration* const declaration = node->ToDeclaration();
    if (declaration != nullptr) {
      return *declaration->Encoding() != '\0' ? declaration->Encoding() : nullptr;
    }
  }
  return nullptr;
}

std::string withEncoding(std::string description, const TiXmlDocument& document,
                         const TinyXmlReading& reading) {
  const char* const encoding = legacyEncoding(document, reading);
  if (encoding == nullptr) return description;
  return description + " (the text declares the encoding " + quoteAt(encoding) +
         ", which TinyXML reads byte by byte)";
}

// Whether TinyXML failed at the unreadable character reference at `reference`, which the walk
// reached, rather than earlier, at a fault the walk steps over (an end tag that does not match,
// a repeated attribute). In text TinyXML then names no place; in an attribute value it names
// the start of that attribute.
bool stoppedAtReference(const TiXmlDocument& document, const TinyXmlReading& reading,
                        std::size_t reference) {
  if (document.ErrorId() == TiXmlBase::TIXML_ERROR_READING_ELEMENT_VALUE) {
    return document.ErrorRow() <= 0;
  }
  if (document.ErrorId() != TiXmlBase::TIXML_ERROR_PARSING_ELEMENT || document.ErrorRow() <= 0) {
    return false;
  }
  const char* const text = reading.text().text();
  const char* p =
      text + reading.offsetOf(TinyXmlReading::Place{static_cast<std::size_t>(document.ErrorRow()),
                                                    static_cast<std::size_t>(document.ErrorCol())});
  while (isNameChar(*p)) ++p;
  while (isWhiteSpace(*p)) ++p;
  if (*p != '=') return false;
  ++p;
  while (isWhiteSpace(*p)) ++p;
  const char quote = *p;
  if (quote != '"' && quote != '\'') return false;
  const char* const valueEnd = std::strchr(p + 1, quote);
  const char* const at = text + reference;
  return at > p && (valueEnd == nullptr || at < valueEnd);
}

// TinyXML's own description without the full stop, with its place, and what it failed at;
// where it knows no place, the place just past the text's last character.
LoadReport malformed(const TiXmlDocument& document, TinyXmlReading& reading) {
  const PreparedText& text = reading.text();
  std::string description = document.ErrorDesc();
  if (!description.empty() && description.back() == '.') description.pop_back();
  // TinyXML stops at a character reference it cannot read, but places its error elsewhere, or
  // nowhere.
  const std::size_t reference = reading.findings().unreadableReferenceOffset;
  if (reference != WalkFindings::kNever && stoppedAtReference(document, reading, reference)) {
    const TinyXmlReading::Place place = reading.placeOf(reference);
    description += ": " + unreadableReferenceDescription(text.text() + reference);
    return makeReport(LoadStatus::kMalformed,
                      withEncoding(std::move(description), document, reading), place.line,
                      place.column);
  }
  std::size_t line = static_cast<std::size_t>(document.ErrorRow());
  std::size_t column = static_cast<std::size_t>(document.ErrorCol());
  if (document.ErrorRow() <= 0) {
    std::size_t last = text.size();
    while (last > 0 && (text.text()[last - 1] == '\n' || text.text()[last - 1] == '\r')) --last;
    const TinyXmlReading::Place place = reading.placeOf(last);
    line = place.line;
    column = place.column;
    description += " at the end of the text";
  }
  const std::string detail = malformedDetail(document, reading);
  if (!detail.empty()) description += ": " + detail;
  return makeReport(LoadStatus::kMalformed, withEncoding(std::move(description), document, reading),
                    line, column);
}

// TinyXML reads no element. What it stopped at, or the markup it could not read, says why.
LoadReport noRootElement(const TiXmlDocument& document, const TinyXmlReading& reading) {
  const PreparedText& text = reading.text();
  const std::size_t at = reading.findings().droppedOffset;
  if (at == WalkFindings::kNever || at >= text.size()) {
    return makeReport(LoadStatus::kNoRootElement,
                      withEncoding("no root element", document, reading));
  }
  const char* const p = text.text() + at;
  const std::size_t instruction = reading.findings().splitInstructionOffset;
  std::string detail;
  if (instruction < at) {
    const TinyXmlReading::Place place = reading.placeOf(instruction);
    return makeReport(LoadStatus::kNoRootElement,
                      withEncoding("no root element: " +
                                       splitInstructionDescription(
                                           text.text() + instruction,
                                           "what follows stands as text before the root element"),
                                   document, reading),
                      place.line, place.column);
  }
  if (*p != '<' || startsWith(p, "<![CDATA[")) {
    detail = std::strchr(p, '<') != nullptr ? "text stands before the root element"
                                            : "the text holds no markup";
  } else if (startsWith(p, "<!--")) {
    detail = "a comment never ends";
  } else if (startsWith(p, "<?")) {
    detail = "markup never ends: " + quoteAt(p);
  } else if (p[1] == '!') {
    detail = "TinyXML cannot read " + quoteAt(p);
  } else {
    detail = "TinyXML cannot read the element " + quoteAt(p);
  }
  const TinyXmlReading::Place place = reading.placeOf(at);
  return makeReport(LoadStatus::kNoRootElement,
                    withEncoding("no root element: " + detail, document, reading), place.line,
                    place.column);
}

}  // namespace

LoadReport makeReport(LoadStatus status, std::string description, std::size_t line,
                      std::size_t column) {
  const auto limit = static_cast<std::size_t>(LoadLimits::kMaxLineOrColumn);
  if (line > limit || column > limit) line = column = 0;
  return LoadReport{status, std::move(description), static_cast<int>(line),
                    static_cast<int>(column)};
}

LoadReport walkFailure(WalkVerdict verdict, const TinyXmlReading& reading) {
  const TinyXmlReading::Place place = reading.placeOf(reading.findings().stopOffset);
  switch (verdict) {
    case WalkVerdict::kTooDeep:
      return makeReport(LoadStatus::kTooDeep,
                        "nested deeper than " + std::to_string(LoadLimits::kMaxDepth) + " levels",
                        place.line, place.column);
    case WalkVerdict::kTooManyAttributes:
      return makeReport(
          LoadStatus::kTooManyAttributes,
          "more than " + std::to_string(LoadLimits::kMaxAttributes) + " attributes on one element",
          place.line, place.column);
    case WalkVerdict::kUnterminatedDoctype:
      return makeReport(LoadStatus::kUnterminatedDoctype,
                        "the DOCTYPE's internal subset, or a literal in it, never ends", place.line,
                        place.column);
    case WalkVerdict::kReady:
      break;
  }
  // A walk that found the text ready refuses nothing.
  return LoadReport{LoadStatus::kLoaded, {}, 0, 0};
}

namespace {

// A text without a character, its byte-order mark aside: a wide text's mark goes with its
// transcoding, an 8-bit one's stays for TinyXML to skip.
bool holdsNoCharacter(const PreparedText& text) {
  return text.size() == 0 || (text.size() == 3 && std::memcmp(text.text(), "\xEF\xBB\xBF", 3) == 0);
}

}  // namespace

LoadReport parseFailure(const TiXmlDocument& document, TinyXmlReading& reading) {
  if (reading.findings().blank) {
    return makeReport(LoadStatus::kEmpty,
                      holdsNoCharacter(reading.text()) ? "empty" : "nothing but white space");
  }
  // TinyXML calls a text without any node "empty", even when it is not.
  if (!document.Error() || document.ErrorId() == TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY) {
    return noRootElement(document, reading);
  }
  return malformed(document, reading);
}

// The walk noted the first thing TinyXML reads but the tree does not hold as written; a few
// comparisons on what it visits, so that only a partial load pays for the words and the place.
// The first of them in the text is reported.
LoadReport loadedReport(const TinyXmlReading& reading, const InternalSubset* subset) {
  const WalkFindings& findings = reading.findings();
  const std::size_t at =
      std::min({findings.droppedOffset, findings.unexpandedOffset, findings.droppingReferenceOffset,
                findings.splitInstructionOffset, findings.wideReferenceOffset});
  if (at == WalkFindings::kNever) return LoadReport{LoadStatus::kLoaded, {}, 0, 0};
  const char* const p = reading.text().text() + at;
  std::string description;
  if (at == findings.droppedOffset) {
    description =
        droppedDescription(p, findings.rootEnd != WalkFindings::kNever && at >= findings.rootEnd);
  } else if (at == findings.unexpandedOffset) {
    description = unexpandedDescription(p, subset);
  } else if (at == findings.droppingReferenceOffset) {
    description = droppingReferenceDescription(p);
  } else if (at == findings.wideReferenceOffset) {
    description = wideReferenceDescription(p, findings.declaresLegacy);
  } else {
    description = splitInstructionDescription(p, "reads what follows as text");
  }
  const TinyXmlReading::Place place = reading.placeOf(at);
  return makeReport(LoadStatus::kLoadedPartly, std::move(description), place.line, place.column);
}

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv
