#include "MalformedDetail.h"

#include <tinyxml.h>

#include <cctype>
#include <cstring>
#include <vector>

#include "DescriptionBytes.h"
#include "tinyxml/Markup.h"

namespace tolv {
namespace data {
namespace dom {
namespace xml {
namespace {

using description::isNameChar;
using description::isWhiteSpace;
using description::kQuoted;

bool endsWith(const PreparedText& text, const std::string& tail) {
  return tail.size() <= text.size() &&
         std::memcmp(text.text() + text.size() - tail.size(), tail.data(), tail.size()) == 0;
}

std::string nameAt(const char* p) {
  const char* end = p;
  while (*end != '\0' && isNameChar(*end)) ++end;
  return std::string(p, end);
}

std::string placeText(int line, int column) {
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

std::string opened(const TiXmlElement& element) {
  return "<" + std::string(element.Value()) + "> (opened at " +
         placeText(element.Row(), element.Column()) + ")";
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

// The end tag at `p` as the text has it, up to its '>' and on one line.
std::string endTagAsWritten(const char* p) {
  std::size_t length = 2;
  while (length < kQuoted && p[length] != '\0' && p[length] != '\n' && p[length] != '\r' &&
         p[length - 1] != '>') {
    ++length;
  }
  return std::string(p, length);
}

std::string endTagDetail(const std::vector<const TiXmlElement*>& chain, TinyXmlReading& reading,
                         std::size_t at) {
  const PreparedText& text = reading.text();
  const char* const p = text.text() + at;
  if (startsWith(p, "</")) {
    const TiXmlElement* const open = elementAt(chain, reading.openElementsAt(at) - 1);
    if (open == nullptr) return {};
    std::string detail = endTagAsWritten(p) + " does not match " + opened(*open);
    if (isWhiteSpace(p[2])) detail += ": TinyXML takes no white space after '</'";
    return detail;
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

// TinyXML places a start tag it cannot read at its name: one cut off by the end of the text
// is named.
std::string unfinishedName(const PreparedText& text, std::size_t at) {
  const char* p = text.text() + at;
  if (*p == '<') ++p;
  const std::string name = nameAt(p);
  if (name.empty() || p + name.size() != text.text() + text.size()) return {};
  return "the text ends inside the start tag of <" + name + ">";
}

}  // namespace

std::string malformedDetail(const TiXmlDocument& document, TinyXmlReading& reading) {
  const PreparedText& text = reading.text();
  const std::vector<const TiXmlElement*> chain = lastElements(document);
  const bool placed = document.ErrorRow() > 0;
  const std::size_t at =
      placed
          ? reading.offsetOf(TinyXmlReading::Place{static_cast<std::size_t>(document.ErrorRow()),
                                                   static_cast<std::size_t>(document.ErrorCol())})
          : text.size();
  if (document.ErrorId() == TiXmlBase::TIXML_ERROR_FAILED_TO_READ_ELEMENT_NAME && placed) {
    return unfinishedName(text, at);
  }
  if (chain.empty()) return {};
  const int open = reading.findings().openDepth;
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

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv
