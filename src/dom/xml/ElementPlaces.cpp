#include "ElementPlaces.h"

#include <cstring>
#include <string>

#include "DtdBytes.h"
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

// The '<' of the next start tag from `p` on, in the content of an element that keeps XML's
// rules, where no '<' stands in text or in a value; null past the last one.
const char* nextStartTag(const char* p, const char* end) {
  for (;;) {
    p = static_cast<const char*>(std::memchr(p, '<', static_cast<std::size_t>(end - p)));
    if (p == nullptr || (p[1] != '/' && p[1] != '?' && p[1] != '!')) return p;
    if (p[1] == '/') {
      p += 2;
    } else if (p[1] == '?') {
      p = dtd::pastMarker(p + 2, end, "?>");
    } else if (dtd::startsWith(p, end, "<!--")) {
      p = dtd::pastMarker(p + 4, end, "-->");
    } else if (dtd::startsWith(p, end, "<![CDATA[")) {
      p = dtd::pastMarker(p + 9, end, "]]>");
    } else {
      // Nothing else starts with "<!" in an element: the name check fails on it.
      return p;
    }
  }
}

// Whether the start tag at `tag` names `name`: the name ends where white space, '/' or '>'
// follows it, as in every start tag that keeps the rules.
bool namesElement(const char* tag, const char* end, const std::string& name) {
  const char* const after = tag + 1 + name.size();
  if (after >= end || std::memcmp(tag + 1, name.data(), name.size()) != 0) return false;
  return dtd::isSpace(*after) || *after == '/' || *after == '>';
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

bool forEachStartTag(TiXmlDocument& document, const char* text, std::size_t size,
                     std::size_t rootOffset,
                     const std::function<void(TiXmlElement&, std::size_t)>& visit) {
  const char* const end = text + size;
  const char* tag = text + rootOffset;
  for (TiXmlElement* element = nextElement(&document); element != nullptr;
       element = nextElement(element)) {
    if (tag == nullptr || !namesElement(tag, end, element->ValueStr())) return false;
    visit(*element, static_cast<std::size_t>(tag - text));
    tag = nextStartTag(tag + 1, end);
  }
  return tag == nullptr;
}

bool placeElementsFromTags(TiXmlDocument& document, const char* text, std::size_t size,
                           std::size_t rootOffset, std::size_t utf8From) {
  StampCount count(text, utf8From);
  return forEachStartTag(document, text, size, rootOffset,
                         [&count](TiXmlElement& element, std::size_t offset) {
                           count.countTo(offset);
                           placeAt(element, count);
                         });
}

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv
