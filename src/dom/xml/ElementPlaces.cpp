#include "ElementPlaces.h"

#include <cstring>
#include <string>

#include "tinyxml/StampCount.h"

namespace tolv {
namespace data {
namespace dom {
namespace xml {
namespace {

// TinyXML keeps a node's place in a protected member of TiXmlBase; a member pointer taken
// through a derived class reaches it.
struct PlaceAccess : TiXmlBase {
  static TiXmlCursor TiXmlBase::*member() { return &PlaceAccess::location; }
};

// Past the next `mark` from `p` on, or null.
template <std::size_t Size>
const char* pastMark(const char* p, const char (&mark)[Size]) {
  const char* const found = std::strstr(p, mark);
  return found != nullptr ? found + Size - 1 : nullptr;
}

// The '<' of the next start tag from `p` on, in the content of an element that keeps XML's
// rules, where no '<' stands in text or in a value; null past the last one.
const char* nextStartTag(const char* p) {
  for (;;) {
    p = std::strchr(p, '<');
    if (p == nullptr || (p[1] != '/' && p[1] != '?' && p[1] != '!')) return p;
    if (p[1] == '/') {
      p += 2;
    } else if (p[1] == '?') {
      p = pastMark(p + 2, "?>");
    } else if (std::strncmp(p, "<!--", 4) == 0) {
      p = pastMark(p + 4, "-->");
    } else if (std::strncmp(p, "<![CDATA[", 9) == 0) {
      p = pastMark(p + 9, "]]>");
    } else {
      // Nothing else starts with "<!" in an element: the name check fails on it.
      return p;
    }
    if (p == nullptr) return nullptr;
  }
}

// Whether the start tag at `tag` names `name`: the name ends where white space, '/' or '>'
// follows it, as in every start tag that keeps the rules.
bool namesElement(const char* tag, const std::string& name) {
  if (std::strncmp(tag + 1, name.c_str(), name.size()) != 0) return false;
  const char after = tag[1 + name.size()];
  return after == ' ' || after == '\t' || after == '\n' || after == '\r' || after == '/' ||
         after == '>';
}

}  // namespace

TiXmlCursor& placeOf(TiXmlElement& element) { return element.*PlaceAccess::member(); }

void placeAt(TiXmlElement& element, const StampCount& count) {
  TiXmlCursor& place = placeOf(element);
  place.row = static_cast<int>(count.line());
  place.col = static_cast<int>(count.column());
}

TiXmlElement* nextElement(TiXmlNode* node) {
  for (TiXmlNode* child = node->FirstChild(); child != nullptr; child = child->NextSibling()) {
    if (child->ToElement() != nullptr) return child->ToElement();
  }
  for (; node != nullptr; node = node->Parent()) {
    for (TiXmlNode* sibling = node->NextSibling(); sibling != nullptr;
         sibling = sibling->NextSibling()) {
      if (sibling->ToElement() != nullptr) return sibling->ToElement();
    }
  }
  return nullptr;
}

bool forEachStartTag(TiXmlDocument& document, const char* text, std::size_t rootOffset,
                     const std::function<void(TiXmlElement&, std::size_t)>& visit) {
  const char* tag = text + rootOffset;
  for (TiXmlElement* element = nextElement(&document); element != nullptr;
       element = nextElement(element)) {
    if (tag == nullptr || !namesElement(tag, element->ValueStr())) return false;
    visit(*element, static_cast<std::size_t>(tag - text));
    tag = nextStartTag(tag + 1);
  }
  return tag == nullptr;
}

bool placeElementsFromTags(TiXmlDocument& document, const char* text, std::size_t rootOffset,
                           std::size_t utf8From) {
  StampCount count(text, utf8From);
  return forEachStartTag(document, text, rootOffset,
                         [&count](TiXmlElement& element, std::size_t offset) {
                           count.countTo(offset);
                           placeAt(element, count);
                         });
}

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv
