#include "LoadReporting.h"

#include <tinyxml.h>

#include <cctype>
#include <cstring>
#include <utility>
#include <vector>

#include "data/dom/xml/XmlSerializer.h"

namespace tolv {
namespace data {
namespace dom {
namespace xml {
namespace {

// Bytes of the text a description quotes at most.
constexpr std::size_t kQuoted = 40;

bool startsWith(const char* p, const char* prefix) {
  return std::strncmp(p, prefix, std::strlen(prefix)) == 0;
}

bool endsWith(const PreparedText& text, const std::string& tail) {
  return tail.size() <= text.size() &&
         std::memcmp(text.text() + text.size() - tail.size(), tail.data(), tail.size()) == 0;
}

// TinyXML's name characters, as far as a description needs them: a name ends at white space,
// markup or a quote.
bool isNameChar(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 127 || std::isalnum(byte) != 0 || c == '_' || c == '-' || c == '.' || c == ':';
}

bool isWhiteSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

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

std::string nameAt(const char* p) {
  const char* end = p;
  while (*end != '\0' && isNameChar(*end)) ++end;
  return std::string(p, end);
}

// The start of what TinyXML dropped, up to its first '>' and on one line: enough to find it.
std::string quoteAt(const char* p) {
  std::size_t length = 0;
  while (p[length] != '\0' && p[length] != '\n' && p[length] != '\r' && length < kQuoted) {
    if (p[length++] == '>') return std::string(p, length);
  }
  if (p[length] == '\0' || p[length] == '\n' || p[length] == '\r') return std::string(p, length);
  // Not inside a UTF-8 sequence.
  while (length > 0 && (static_cast<unsigned char>(p[length]) & 0xC0) == 0x80) --length;
  return std::string(p, length) + "...";
}

std::string placeText(int line, int column) {
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

std::string opened(const TiXmlElement& element) {
  return "<" + std::string(element.Value()) + "> (opened at " +
         placeText(element.Row(), element.Column()) + ")";
}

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

// The encoding a document declares when TinyXML reads it byte by byte, else null.
const char* legacyEncoding(const TiXmlDocument& document, const TinyXmlReading& reading) {
  if (reading.extent().utf8From != WalkExtent::kNever) return nullptr;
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

// The elements TinyXML was reading when it failed, outermost first: after a failure each one
// that was being read is its parent's last child. Elements that did end may follow them.
std::vector<const TiXmlElement*> lastElements(const TiXmlDocument& document) {
  std::vector<const TiXmlElement*> chain;
  for (const TiXmlNode* node = document.LastChild();
       node != nullptr && node->ToElement() != nullptr; node = node->LastChild()) {
    chain.push_back(node->ToElement());
  }
  return chain;
}

const TiXmlElement* elementAt(const std::vector<const TiXmlElement*>& chain, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= chain.size()) return nullptr;
  return chain[static_cast<std::size_t>(index)];
}

// Why the text ends inside `open`: a comment or CDATA section in it that never ends, or the
// element itself.
std::string unfinished(const TiXmlElement& open, const PreparedText& text) {
  const TiXmlNode* const last = open.LastChild();
  if (last != nullptr) {
    const std::string where = " (opened at " + placeText(last->Row(), last->Column()) + ")";
    // A comment or CDATA section that never ends holds the whole rest of the text; one that
    // ends cannot also end the text this way.
    if (last->ToComment() != nullptr && endsWith(text, std::string("<!--") + last->Value())) {
      return "a comment" + where + " never ends";
    }
    if (last->ToText() != nullptr && last->ToText()->CDATA() &&
        endsWith(text, std::string("<![CDATA[") + last->Value())) {
      return "a CDATA section" + where + " never ends";
    }
    if (last->ToDeclaration() != nullptr && !endsWith(text, ">")) {
      return "an XML declaration" + where + " never ends";
    }
  }
  return opened(open) + " is not closed";
}

std::string endTagDetail(const std::vector<const TiXmlElement*>& chain, TinyXmlReading& reading,
                         std::size_t at) {
  const PreparedText& text = reading.text();
  const char* const p = text.text() + at;
  if (startsWith(p, "</")) {
    const TiXmlElement* const open = elementAt(chain, reading.openElementsAt(at) - 1);
    if (open == nullptr) return {};
    return "</" + nameAt(p + 2) + "> does not match " + opened(*open);
  }
  // The name matched; what follows it is no '>'. The walk counts an end tag it is inside as
  // ended, so it is asked where the tag starts.
  std::size_t start = at;
  while (start > 0 &&
         (isWhiteSpace(text.text()[start - 1]) || isNameChar(text.text()[start - 1]))) {
    --start;
  }
  if (start < 2 || !startsWith(text.text() + start - 2, "</")) return {};
  const TiXmlElement* const open = elementAt(chain, reading.openElementsAt(start - 2) - 1);
  if (open == nullptr) return {};
  return "the end tag of " + opened(*open) + " holds more than its name";
}

std::string attributeDetail(int id, const TiXmlElement& element, const PreparedText& text,
                            std::size_t at) {
  const char* const begin = text.text();
  const char* p = begin + at;
  const char* rest = p;
  while (isWhiteSpace(*rest)) ++rest;
  if (*rest == '\0' || *(rest + nameAt(rest).size()) == '\0') {
    return "the text ends inside the start tag of <" + std::string(element.Value()) + ">";
  }
  if (id == TiXmlBase::TIXML_ERROR_PARSING_ELEMENT) {
    const std::string name = nameAt(p);
    if (element.Attribute(name) != nullptr) return "attribute " + name + " is repeated";
    return "the value of attribute " + name + " never ends";
  }
  // The name or unquoted value before the place, and what stands before that.
  const char* end = p;
  while (end > begin && isWhiteSpace(end[-1])) --end;
  const char* start = end;
  while (start > begin && isNameChar(start[-1])) --start;
  const char* before = start;
  while (before > begin && isWhiteSpace(before[-1])) --before;
  const std::string name(start, end);
  if (name.empty() || (start > begin && start[-1] == '<')) {
    return "an attribute name cannot start with '" + std::string(1, *p) + "'";
  }
  if (before > begin && before[-1] == '=') {
    if (*p != '"' && *p != '\'') {
      return "an attribute name cannot start with '" + std::string(1, *p) + "'";
    }
    const char* nameEnd = before - 1;
    while (nameEnd > begin && isWhiteSpace(nameEnd[-1])) --nameEnd;
    const char* nameStart = nameEnd;
    while (nameStart > begin && isNameChar(nameStart[-1])) --nameStart;
    return "the value of attribute " + std::string(nameStart, nameEnd) +
           " holds a quote but does not start with one";
  }
  return "attribute " + name + " has no value";
}

// What a person needs to mend the text where TinyXML failed, or nothing.
std::string errorDetail(const TiXmlDocument& document, TinyXmlReading& reading) {
  const PreparedText& text = reading.text();
  const std::vector<const TiXmlElement*> chain = lastElements(document);
  if (chain.empty()) return {};
  const bool placed = document.ErrorRow() > 0;
  const std::size_t at =
      placed
          ? reading.offsetOf(TinyXmlReading::Place{static_cast<std::size_t>(document.ErrorRow()),
                                                   static_cast<std::size_t>(document.ErrorCol())})
          : text.size();
  const int open = reading.extent().openDepth;
  switch (document.ErrorId()) {
    case TiXmlBase::TIXML_ERROR_READING_END_TAG:
      // TinyXML names the end of the text when only white space follows the last child.
      if (placed && at == text.size()) {
        if (const TiXmlElement* element = elementAt(chain, open - 1)) {
          return unfinished(*element, text);
        }
        return {};
      }
      if (placed) return endTagDetail(chain, reading, at);
      // The walk counts the end tag the text ends in as ended.
      if (const TiXmlElement* element = elementAt(chain, open)) {
        return "the text ends inside the end tag of " + opened(*element);
      }
      return {};
    case TiXmlBase::TIXML_ERROR_READING_ELEMENT_VALUE:
      if (const TiXmlElement* element = elementAt(chain, open - 1))
        return unfinished(*element, text);
      return {};
    case TiXmlBase::TIXML_ERROR_PARSING_ELEMENT:
    case TiXmlBase::TIXML_ERROR_READING_ATTRIBUTES:
      if (!placed) {
        return "the text ends inside the start tag of <" + std::string(chain.back()->Value()) + ">";
      }
      return attributeDetail(document.ErrorId(), *chain.back(), text, at);
    case TiXmlBase::TIXML_ERROR_PARSING_EMPTY:
      return "'/' in the start tag of <" + std::string(chain.back()->Value()) +
             "> is not followed by '>'";
    default:
      return {};
  }
}

// TinyXML's own description without the full stop, with its place, and what it failed at;
// where it knows no place, the place just past the text's last character.
LoadReport malformed(const TiXmlDocument& document, TinyXmlReading& reading) {
  const PreparedText& text = reading.text();
  std::string description = document.ErrorDesc();
  if (!description.empty() && description.back() == '.') description.pop_back();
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
  const std::string detail = errorDetail(document, reading);
  if (!detail.empty()) description += ": " + detail;
  return makeReport(LoadStatus::kMalformed, withEncoding(std::move(description), document, reading),
                    line, column);
}

// TinyXML reads no element. What it stopped at, or the markup it could not read, says why.
LoadReport noRootElement(const TiXmlDocument& document, const TinyXmlReading& reading) {
  const PreparedText& text = reading.text();
  const std::size_t at = reading.extent().droppedOffset;
  if (at == WalkExtent::kNever || at >= text.size()) {
    return makeReport(LoadStatus::kNoRootElement,
                      withEncoding("no root element", document, reading));
  }
  const char* const p = text.text() + at;
  std::string detail;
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
  const auto limit = static_cast<std::size_t>(XmlSerializer::kMaxLineOrColumn);
  if (line > limit || column > limit) line = column = 0;
  return LoadReport{status, std::move(description), static_cast<int>(line),
                    static_cast<int>(column)};
}

LoadReport walkFailure(WalkVerdict verdict, const TinyXmlReading& reading) {
  const TinyXmlReading::Place place = reading.placeOf(reading.extent().stopOffset);
  switch (verdict) {
    case WalkVerdict::kTooDeep:
      return makeReport(
          LoadStatus::kTooDeep,
          "nested deeper than " + std::to_string(XmlSerializer::kMaxDepth) + " levels", place.line,
          place.column);
    case WalkVerdict::kTooManyAttributes:
      return makeReport(LoadStatus::kTooManyAttributes,
                        "more than " + std::to_string(XmlSerializer::kMaxAttributes) +
                            " attributes on one element",
                        place.line, place.column);
    default:
      return makeReport(LoadStatus::kUnterminatedDoctype,
                        "the DOCTYPE's internal subset, or a literal in it, never ends", place.line,
                        place.column);
  }
}

LoadReport parseFailure(const TiXmlDocument& document, TinyXmlReading& reading) {
  if (reading.extent().blank) {
    return makeReport(LoadStatus::kEmpty,
                      reading.text().size() == 0 ? "empty" : "nothing but white space");
  }
  // TinyXML calls a text without any node "empty", even when it is not.
  if (!document.Error() || document.ErrorId() == TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY) {
    return noRootElement(document, reading);
  }
  return malformed(document, reading);
}

// The walk noted the first thing TinyXML reads but the tree does not hold; a few comparisons
// on what it visits, so that only a partial load pays for the words and the place.
LoadReport loadedReport(const TinyXmlReading& reading) {
  const WalkExtent& extent = reading.extent();
  if (extent.droppedOffset == WalkExtent::kNever) return LoadReport{LoadStatus::kLoaded, {}, 0, 0};
  const TinyXmlReading::Place place = reading.placeOf(extent.droppedOffset);
  const bool afterRoot =
      extent.rootEnd != WalkExtent::kNever && extent.droppedOffset >= extent.rootEnd;
  return makeReport(LoadStatus::kLoadedPartly,
                    droppedDescription(reading.text().text() + extent.droppedOffset, afterRoot),
                    place.line, place.column);
}

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv
