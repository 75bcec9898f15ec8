#include "DifferentialCheck.h"

#include <iconv.h>
#include <tinyxml.h>

#include <algorithm>
#include <boost/signals2/connection.hpp>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <tolv/data/dom/xml/XmlSerializer.h>

#include "PreparedText.h"
#include "Transcoding.h"
#include "tinyxml/TinyXmlReading.h"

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

// Fills the text TinyXML is given; false when a text in a wide encoding is not valid in it.
using Fill = bool (*)(PreparedText*, const std::string&);

bool fillAsData(PreparedText* text, const std::string& data) {
  const WideEncoding encoding = wideEncodingOf(data.data(), data.size());
  if (encoding == WideEncoding::kNone) {
    text->assign(data.data(), data.size());
    return true;
  }
  TranscodingFault fault;
  return transcodeToUtf8(data.data(), data.size(), encoding, text, &fault);
}

// What the serializer's file reader does with the bytes of a file.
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

struct Reference {
  WalkVerdict verdict = WalkVerdict::kReady;
  WalkExtent walked;  // by a walk without limits
  TiXmlDocument document;
  bool built = false;
  bool expected = false;
  std::string reading;  // what is wrong with the encoding TinyXML is told to read
};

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

std::unique_ptr<Reference> makeReference(const std::string& data, Fill fill) {
  auto reference = std::make_unique<Reference>();
  PreparedText limited;
  if (!fill(&limited, data)) return reference;
  TinyXmlReading limitedReading(&limited);
  reference->verdict =
      limitedReading.measure(XmlSerializer::kMaxDepth, XmlSerializer::kMaxAttributes);
  PreparedText unlimited;
  fill(&unlimited, data);
  TinyXmlReading unlimitedReading(&unlimited);
  unlimitedReading.measure(INT_MAX, INT_MAX);
  reference->walked = unlimitedReading.extent();
  const bool ready = reference->verdict == WalkVerdict::kReady;
  // A walk that stopped at a broken DOCTYPE measured nothing past it.
  if (reference->verdict != WalkVerdict::kUnterminatedDoctype &&
      reference->walked.depth <= kDeepestReference &&
      reference->walked.attributes <= kMostReferenceAttributes) {
    // The library's choice of how TinyXML reads the text is held against the tests' tables;
    // here TinyXML is given the same.
    const TinyXmlReading& given = ready ? limitedReading : unlimitedReading;
    reference->document.Parse(given.text().text(), nullptr,
                              given.readsUtf8() ? TIXML_ENCODING_UTF8 : TIXML_DEFAULT_ENCODING);
    reference->built = true;
    if (ready) reference->reading = checkReading(data, limitedReading);
  }
  reference->expected =
      ready && !reference->document.Error() && reference->document.RootElement() != nullptr;
  return reference;
}

void measure(const TiXmlNode& parent, int depth, WalkExtent* extent) {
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

std::string describe(const WalkExtent& extent) {
  return "depth " + std::to_string(extent.depth) + ", " + std::to_string(extent.attributes) +
         " attributes";
}

// The walk stands between a text and TinyXML's recursion: it must never measure less than
// TinyXML builds, and on a text TinyXML reads in full it must measure exactly that.
std::string checkExtent(const Reference& reference) {
  if (!reference.built) return std::string();
  WalkExtent built;
  measure(reference.document, 0, &built);
  const WalkExtent& walked = reference.walked;
  const bool under = walked.depth < built.depth || walked.attributes < built.attributes;
  const bool over = walked.depth > built.depth || walked.attributes > built.attributes;
  if (under || (over && !reference.document.Error())) {
    return "the walk measured " + describe(walked) + ", TinyXML built " + describe(built) +
           (reference.document.Error() ? " before its error" : "");
  }
  return std::string();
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

// Whether TinyXML's document shows something the tree does not hold: unknown markup anywhere
// but a DOCTYPE before the root, top-level text, or an element after the root. A comment that
// never ends shows only in the text, so a partial load may have more causes than these.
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

// Records the notification stream and reads every node it is given.
class Recorder {
 public:
  explicit Recorder(XmlSerializer* serializer)
      : nodes_(serializer->connectNodeParsed([this](const NodePtr& node) { onNode(node); })),
        attributes_(serializer->connectAttributeParsed(
            [this](const std::string& name) { events_.push_back("attr:" + name); })) {}

  const std::vector<std::string>& events() const { return events_; }
  const std::string& problem() const { return problem_; }

 private:
  void onNode(const NodePtr& node) {
    events_.push_back("node:" + node->getName());
    if (!node->getNodes().empty() && problem_.empty()) {
      problem_ = "node " + node->getName() + " had children when notified";
    }
    for (const auto& entry : node->getAttributes()) {
      if (!(node->getAttributeValue(entry.first) == entry.second) && problem_.empty()) {
        problem_ = "map and element disagree on " + entry.first + " when notified";
      }
    }
  }

  std::vector<std::string> events_;
  std::string problem_;
  boost::signals2::scoped_connection nodes_;
  boost::signals2::scoped_connection attributes_;
};

using Attributes = std::vector<std::pair<std::string, std::string>>;

// TinyXML's attributes as the map should hold them: by name byte-wise, the first of a name.
Attributes expectedMap(const TiXmlElement& element) {
  Attributes attributes;
  for (const TiXmlAttribute* a = element.FirstAttribute(); a != nullptr; a = a->Next()) {
    attributes.emplace_back(a->NameTStr(), a->ValueStr());
  }
  std::stable_sort(attributes.begin(), attributes.end(),
                   [](const auto& lhs, const auto& rhs) { return lhs.first < rhs.first; });
  attributes.erase(
      std::unique(attributes.begin(), attributes.end(),
                  [](const auto& lhs, const auto& rhs) { return lhs.first == rhs.first; }),
      attributes.end());
  return attributes;
}

bool holdsText(const INode::ValueType& value, const std::string& text) {
  return value.which() == INode::kTextIndex && boost::get<std::string>(value) == text;
}

std::string compareAttributes(const INode& node, const TiXmlElement& element,
                              const std::string& where) {
  const Attributes expected = expectedMap(element);
  const INode::AttributeMap& map = node.getAttributes();
  if (map.size() != expected.size()) {
    return where + ": " + std::to_string(map.size()) + " attributes in the map, expected " +
           std::to_string(expected.size());
  }
  auto entry = map.begin();
  for (const auto& attribute : expected) {
    if (entry->first != attribute.first || !holdsText(entry->second, attribute.second)) {
      return where + ": map entry " + printable(entry->first) + " for " +
             printable(attribute.first) + "=" + printable(attribute.second);
    }
    ++entry;
  }
  for (const TiXmlAttribute* a = element.FirstAttribute(); a != nullptr; a = a->Next()) {
    const std::string* first = element.Attribute(a->NameTStr());
    if (!holdsText(node.getAttributeValue(a->NameTStr()), *first)) {
      return where + ": getAttributeValue(" + printable(a->NameTStr()) + ")";
    }
  }
  if (!holdsText(node.getAttributeValue("\x01"), std::string())) {
    return where + ": getAttributeValue of a missing name";
  }
  return std::string();
}

// Compares the subtree of `node` with `element`'s, and lists the notifications TinyXML's
// document calls for into `events` unless it is null.
std::string compareTree(const INode& node, const TiXmlElement& element, const std::string& where,
                        std::vector<std::string>* events) {
  const std::string here = where + "/" + printable(element.ValueStr(), 40);
  if (node.getName() != element.ValueStr()) return here + ": named " + printable(node.getName());
  if (events != nullptr) {
    events->push_back("node:" + element.ValueStr());
    for (const TiXmlAttribute* a = element.FirstAttribute(); a != nullptr; a = a->Next()) {
      events->push_back("attr:" + a->NameTStr());
    }
  }
  std::string problem = compareAttributes(node, element, here);
  if (!problem.empty()) return problem;
  const INode::NodeList& children = node.getNodes();
  std::size_t index = 0;
  for (const TiXmlElement* child = element.FirstChildElement(); child != nullptr;
       child = child->NextSiblingElement(), ++index) {
    if (index == children.size()) return here + ": too few children";
    problem = compareTree(*children[index], *child, here, events);
    if (!problem.empty()) return problem;
  }
  return index == children.size() ? std::string() : here + ": too many children";
}

std::string compareEvents(const std::vector<std::string>& got,
                          const std::vector<std::string>& expected) {
  const auto differ = std::mismatch(got.begin(), got.end(), expected.begin(), expected.end());
  if (differ.first == got.end() && differ.second == expected.end()) return std::string();
  return "notification " + std::to_string(differ.first - got.begin()) + " is " +
         (differ.first != got.end() ? printable(*differ.first) : "missing") + ", expected " +
         (differ.second != expected.end() ? printable(*differ.second) : "none");
}

std::string check(const std::string& data, Fill fill,
                  const std::function<bool(XmlSerializer*)>& parse, bool* result) {
  const std::unique_ptr<Reference> reference = makeReference(data, fill);
  if (!reference->reading.empty()) return reference->reading;
  std::string problem = checkExtent(*reference);
  if (!problem.empty()) return problem;

  XmlSerializer serializer;
  const Recorder recorder(&serializer);
  const bool parsed = parse(&serializer);
  if (result != nullptr) *result = parsed;
  if (parsed != reference->expected) {
    return std::string("parsed ") + (parsed ? "true" : "false") + ", TinyXML says " +
           (reference->expected ? "true" : "false");
  }
  const NodePtr root = serializer.getDocumentNode();
  if (!parsed) return root ? "a failed parse holds a document node" : std::string();
  if (!root) return "no document node after a successful parse";

  if (showsDroppedContent(reference->document) &&
      serializer.getLoadReport().status != LoadStatus::kLoadedPartly) {
    return "TinyXML's document holds content the tree drops, and the report does not say so";
  }
  std::vector<std::string> events;
  problem = compareTree(*root, *reference->document.RootElement(), "", &events);
  if (problem.empty()) problem = compareEvents(recorder.events(), events);
  if (problem.empty()) problem = recorder.problem();
  if (!problem.empty()) return problem;

  serializer.reset();
  if (serializer.getDocumentNode()) return "reset() kept the document node";
  problem = compareTree(*root, *reference->document.RootElement(), "", nullptr);
  return problem.empty() ? problem : "after reset(): " + problem;
}

}  // namespace

std::string checkData(const std::string& data, bool* parsed) {
  return check(
      data, fillAsData,
      [&data](XmlSerializer* serializer) { return serializer->parseData(data, true); }, parsed);
}

std::string checkFile(const std::string& path, const std::string& data, bool* parsed) {
  {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(data.data(), static_cast<std::streamsize>(data.size()));
    if (!file) return "cannot write " + path;
  }
  return check(
      data, fillAsFile,
      [&path](XmlSerializer* serializer) { return serializer->parse(path, true); }, parsed);
}

std::string printable(const std::string& data, std::size_t limit) {
  std::string out;
  for (std::size_t i = 0; i < data.size() && i < limit; ++i) {
    const auto byte = static_cast<unsigned char>(data[i]);
    if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
      out += static_cast<char>(byte);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      out += escaped;
    }
  }
  if (data.size() > limit) out += "...";
  return out;
}

}  // namespace differential
}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv
