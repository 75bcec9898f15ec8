#include "DifferentialReference.h"

#include <iconv.h>
#include <tinyxml.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <string>

#include <tolv/data/dom/xml/XmlSerializer.h>

#include "EntityExpansion.h"
#include "Transcoding.h"

namespace tolv {
namespace data {
namespace dom {
namespace xml {
namespace differential {
namespace {

// TinyXML parses and deletes recursively, and compares each attribute with all earlier ones of
// its element: a reference document for a text far past the limits would overflow the stack
// or take minutes. Up to these sizes it is built, so that the walk's measure of texts it
// refuses is still held against TinyXML's.
constexpr int kDeepestReference = 4 * XmlSerializer::kMaxDepth;
constexpr int kMostReferenceAttributes = 4 * XmlSerializer::kMaxAttributes;

// Valid UTF-8 as the C library's converter judges it, independently of the library's scan.
bool isValidUtf8(const char* text, std::size_t size) {
  const iconv_t converter = ::iconv_open("UTF-32LE", "UTF-8");
  // NOLINTNEXTLINE(performance-no-int-to-ptr): iconv_open() fails as (iconv_t)-1
  if (converter == reinterpret_cast<iconv_t>(-1)) return false;
  char* in = const_cast<char*>(text);
  bool valid = true;
  while (size > 0 && valid) {
    char buffer[4096];
    char* out = buffer;
    std::size_t room = sizeof buffer;
    valid = ::iconv(converter, &in, &size, &out, &room) != static_cast<std::size_t>(-1) ||
            errno == E2BIG;
  }
  ::iconv_close(converter);
  return valid;
}

// TinyXML must be told to read UTF-8 a transcoded text, and a text it would otherwise keep in
// its byte-wise reading (no byte-order mark, no declaration among the top-level nodes of its
// own document of the text) that is valid UTF-8; any other text it reads as it chooses. Where
// TinyXML stops at an error it may not reach a declaration the walk sees beyond, and the
// choice then changes no more than the column of the error: only texts it reads are held.
std::string checkReading(const std::string& data, const TinyXmlReading& reading) {
  const PreparedText& text = reading.text();
  bool utf8 = wideEncodingOf(data.data(), data.size()) != WideEncoding::kNone;
  if (!utf8 && std::strncmp(text.text(), "\xEF\xBB\xBF", 3) != 0) {
    TiXmlDocument own;
    own.Parse(text.text(), nullptr, TIXML_DEFAULT_ENCODING);
    if (own.Error()) return std::string();
    bool declared = false;
    for (const TiXmlNode* node = own.FirstChild(); node != nullptr; node = node->NextSibling()) {
      declared = declared || node->ToDeclaration() != nullptr;
    }
    utf8 = !declared && isValidUtf8(text.text(), text.size());
  }
  if (utf8 == reading.readsUtf8()) return std::string();
  return std::string("TinyXML is told to read ") +
         (reading.readsUtf8() ? "UTF-8, expected its own choice" : "as it chooses, expected UTF-8");
}

void measure(const TiXmlNode& parent, int depth, WalkFindings* extent) {
  for (const TiXmlElement* element = parent.FirstChildElement(); element != nullptr;
       element = element->NextSiblingElement()) {
    extent->depth = std::max(extent->depth, depth + 1);
    int attributes = 0;
    for (const TiXmlAttribute* a = element->FirstAttribute(); a != nullptr; a = a->Next()) {
      ++attributes;
    }
    extent->attributes = std::max(extent->attributes, attributes);
    measure(*element, depth + 1, extent);
  }
}

std::string describe(const WalkFindings& extent) {
  return "depth " + std::to_string(extent.depth) + ", " + std::to_string(extent.attributes) +
         " attributes";
}

// TinyXML reads a processing instruction as an unknown node whose value starts with '?'.
bool isUnknownContent(const TiXmlNode& node) {
  return node.ToUnknown() != nullptr && node.ValueStr().compare(0, 1, "?") != 0;
}

bool holdsUnknownContent(const TiXmlNode& parent) {
  for (const TiXmlNode* node = parent.FirstChild(); node != nullptr; node = node->NextSibling()) {
    if (isUnknownContent(*node)) return true;
    if (node->ToElement() != nullptr && holdsUnknownContent(*node)) return true;
  }
  return false;
}

}  // namespace

bool fillAsData(PreparedText* text, const std::string& data) {
  const WideEncoding encoding = wideEncodingOf(data.data(), data.size());
  if (encoding == WideEncoding::kNone) {
    text->assign(data.data(), data.size());
    return true;
  }
  TranscodingFault fault;
  return transcodeToUtf8(data.data(), data.size(), encoding, text, &fault);
}

bool fillAsFile(PreparedText* text, const std::string& data) {
  const WideEncoding encoding = wideEncodingOf(data.data(), data.size());
  if (encoding == WideEncoding::kNone) {
    char* buffer = text->prepareBuffer(data.size());
    data.copy(buffer, data.size());
  } else {
    TranscodingFault fault;
    if (!transcodeToUtf8(data.data(), data.size(), encoding, text, &fault)) return false;
  }
  text->normalizeLineEnds();
  return true;
}

// The copy the library hands TinyXML in place of a text that uses what its DOCTYPE declares;
// false where the library refuses the text for it.
bool applyDeclarations(PreparedText* text, bool* expanded = nullptr) {
  InternalSubset subset;
  if (!subset.read(text->text(), text->size())) return true;
  if (subset.exhausted()) return false;
  if (subset.bodyStart() == InternalSubset::kNever || !subset.declaresAnything()) return true;
  EntityExpansion expansion(text->text(), text->size(), subset);
  std::string copy;
  ExpandedPlaces places;
  const EntityExpansion::Outcome outcome = expansion.expand(&copy, &places);
  if (outcome == EntityExpansion::Outcome::kExpanded) {
    if (expanded != nullptr) *expanded = true;
    const bool transcoded = text->isTranscoded();
    text->assign(copy.data(), copy.size());
    if (transcoded) text->markTranscoded();
  }
  return outcome != EntityExpansion::Outcome::kRefused;
}

std::unique_ptr<Reference> makeReference(const std::string& data, Fill fill) {
  auto reference = std::make_unique<Reference>();
  PreparedText limited;
  if (!fill(&limited, data) || !applyDeclarations(&limited, &reference->expanded)) {
    return reference;
  }
  TinyXmlReading limitedReading(&limited);
  reference->verdict =
      limitedReading.measure(XmlSerializer::kMaxDepth, XmlSerializer::kMaxAttributes);
  PreparedText unlimited;
  fill(&unlimited, data);
  applyDeclarations(&unlimited);
  TinyXmlReading unlimitedReading(&unlimited);
  unlimitedReading.measure(INT_MAX, INT_MAX);
  reference->walked = unlimitedReading.findings();
  const bool ready = reference->verdict == WalkVerdict::kReady;
  // A walk that stopped at a broken DOCTYPE measured nothing past it.
  if (reference->verdict != WalkVerdict::kUnterminatedDoctype &&
      reference->walked.depth <= kDeepestReference &&
      reference->walked.attributes <= kMostReferenceAttributes) {
    // The library's choice of how TinyXML reads the text is held against the tests' tables;
    // here TinyXML is given the same.
    const TinyXmlReading& given = ready ? limitedReading : unlimitedReading;
    reference->document.SetTabSize(1);
    reference->document.Parse(given.text().text(), nullptr,
                              given.readsUtf8() ? TIXML_ENCODING_UTF8 : TIXML_DEFAULT_ENCODING);
    reference->built = true;
    if (ready) reference->reading = checkReading(data, limitedReading);
  }
  reference->expected =
      ready && !reference->document.Error() && reference->document.RootElement() != nullptr;
  return reference;
}

std::string checkExtent(const Reference& reference) {
  if (!reference.built) return std::string();
  WalkFindings built;
  measure(reference.document, 0, &built);
  const WalkFindings& walked = reference.walked;
  const bool under = walked.depth < built.depth || walked.attributes < built.attributes;
  const bool over = walked.depth > built.depth || walked.attributes > built.attributes;
  if (under || (over && !reference.document.Error())) {
    return "the walk measured " + describe(walked) + ", TinyXML built " + describe(built) +
           (reference.document.Error() ? " before its error" : "");
  }
  return std::string();
}

bool showsDroppedContent(const TiXmlDocument& document) {
  bool afterRoot = false;
  for (const TiXmlNode* node = document.FirstChild(); node != nullptr; node = node->NextSibling()) {
    const bool doctype = node->ValueStr().compare(0, 8, "!DOCTYPE") == 0;
    if (node->ToText() != nullptr || (isUnknownContent(*node) && (afterRoot || !doctype))) {
      return true;
    }
    if (node->ToElement() != nullptr) {
      if (afterRoot || holdsUnknownContent(*node)) return true;
      afterRoot = true;
    }
  }
  return false;
}

}  // namespace differential
}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv
