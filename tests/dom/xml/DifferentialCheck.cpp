/*
 * Loads one text through XmlSerializer and compares the outcome with TinyXML's own document of it,
 * giving an empty string where they agree and otherwise a description of the first difference.
 * Both entry points go through check(), which prepares the reference, loads with a Recorder
 * connected, and then compares the result, the tree, the notifications and, after reset(), the
 * tree once more. The helpers stop at their first problem, and their callers pass a non-empty
 * string on unchanged.
 */
#include "DifferentialCheck.h"

#include <tinyxml.h>

#include <algorithm>
#include <boost/signals2/connection.hpp>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <tolv/data/dom/xml/XmlNode.h>
#include <tolv/data/dom/xml/XmlSerializer.h>

#include "DifferentialReference.h"

namespace tolv {
namespace data {
namespace dom {
namespace xml {
namespace differential {
namespace {

// Records the notification stream and reads every node it is given.
class Recorder {
 public:
  // The slots capture this, so a Recorder has to stay at one address while it is connected.
  explicit Recorder(XmlSerializer* serializer)
      : nodes_(serializer->connectNodeParsed([this](const NodePtr& node) { onNode(node); })),
        attributes_(serializer->connectAttributeParsed(
            [this](const std::string& name) { events_.push_back("attr:" + name); })) {}

  const std::vector<std::string>& events() const { return events_; }
  const std::string& problem() const { return problem_; }

 private:
  void onNode(const NodePtr& node) {
    events_.push_back("node:" + node->getName());
    // A node is announced before its children are attached, and its attributes must be readable by
    // then, though their own notifications come later. Only the first problem is kept.
    if (!node->getNodes().empty() && problem_.empty()) {
      problem_ = "node " + node->getName() + " had children when notified";
    }
    for (const auto& entry : node->getAttributes()) {
      if (!(node->getAttributeValue(entry.first) == entry.second) && problem_.empty()) {
        problem_ = "map and element disagree on " + entry.first + " when notified";
      }
    }
  }

  // Declared before the connections, and so destroyed after them: the slots are disconnected while
  // the members they write to still exist.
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
  // The sort has to be stable: it keeps attributes of one name in document order, so that unique()
  // leaves the first. For example b=1, a=2, b=3 becomes a=2, b=1.
  std::stable_sort(attributes.begin(), attributes.end(),
                   [](const auto& lhs, const auto& rhs) { return lhs.first < rhs.first; });
  attributes.erase(
      std::unique(attributes.begin(), attributes.end(),
                  [](const auto& lhs, const auto& rhs) { return lhs.first == rhs.first; }),
      attributes.end());
  return attributes;
}

bool holdsText(const INode::ValueType& value, const std::string& text) {
  // The alternative is checked first because boost::get throws on a value of another type.
  return value.which() == INode::kTextIndex && boost::get<std::string>(value) == text;
}

std::string compareAttributes(const INode& node, const TiXmlElement& element,
                              const std::string& where) {
  const Attributes expected = expectedMap(element);
  const INode::AttributeMap& map = node.getAttributes();
  // Equal sizes are settled first, so the iterator that moves along with the expected list below
  // cannot run past the map's end.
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
  // The same values are now read by name. Attribute() finds the first attribute of a name, so a
  // repeated one is expected to give the first one's value.
  for (const TiXmlAttribute* a = element.FirstAttribute(); a != nullptr; a = a->Next()) {
    const std::string* first = element.Attribute(a->NameTStr());
    if (!holdsText(node.getAttributeValue(a->NameTStr()), *first)) {
      return where + ": getAttributeValue(" + printable(a->NameTStr()) + ")";
    }
  }
  // No attribute name in XML can be this control character. A missing name has to give an empty
  // text, not a value of another type.
  if (!holdsText(node.getAttributeValue("\x01"), std::string())) {
    return where + ": getAttributeValue of a missing name";
  }
  return std::string();
}

// Compares the subtree of `node` with `element`'s, with every element's line and column where
// `places`, and lists the notifications TinyXML's document calls for into `events` unless it
// is null.
std::string compareTree(const INode& node, const TiXmlElement& element, const std::string& where,
                        bool places, std::vector<std::string>* events) {
  const std::string here = where + "/" + printable(element.ValueStr(), 40);
  if (node.getName() != element.ValueStr()) return here + ": named " + printable(node.getName());
  // The cast gives null for a node that is not an XmlNode, which counts as a difference where
  // places are compared.
  const auto* const placed = dynamic_cast<const XmlNode*>(&node);
  if (places && (placed == nullptr || placed->getLine() != element.Row() ||
                 placed->getColumn() != element.Column())) {
    return here + ": placed at " +
           (placed != nullptr
                ? std::to_string(placed->getLine()) + ":" + std::to_string(placed->getColumn())
                : std::string("no place")) +
           ", TinyXML counts " + std::to_string(element.Row()) + ":" +
           std::to_string(element.Column());
  }
  // The events are listed before the children are visited, and in TinyXML's attribute order,
  // repeated names included. After a difference the list is incomplete, so it is of use only when
  // the whole tree agrees.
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
    // Checked before the child is indexed. With two children against three elements, index 2
    // equals the size and the node has too few; children left over after the loop are too many.
    if (index == children.size()) return here + ": too few children";
    problem = compareTree(*children[index], *child, here, places, events);
    if (!problem.empty()) return problem;
  }
  return index == children.size() ? std::string() : here + ": too many children";
}

std::string compareEvents(const std::vector<std::string>& got,
                          const std::vector<std::string>& expected) {
  // With both ends given, mismatch() stops at the shorter list. If three events came and four were
  // expected, the message says that notification 3, counted from 0, is missing.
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
  // Set only once the load has run: when the reference itself reports a problem, the caller's
  // variable keeps its old value.
  if (result != nullptr) *result = parsed;
  if (parsed != reference->expected) {
    return std::string("parsed ") + (parsed ? "true" : "false") + ", TinyXML says " +
           (reference->expected ? "true" : "false");
  }
  const NodePtr root = serializer.getDocumentNode();
  if (!parsed) return root ? "a failed parse holds a document node" : std::string();
  if (!root) return "no document node after a successful parse";

  // This works one way only: a partial load is not a problem where no content was dropped.
  if (showsDroppedContent(reference->document) &&
      serializer.getLoadReport().status != LoadStatus::kLoadedPartly) {
    return "TinyXML's document holds content the tree drops, and the report does not say so";
  }
  std::vector<std::string> events;
  // TinyXML counts places in the text it reads, so those of an expanded text need not be the ones
  // in the text as written.
  const bool places = !reference->expanded;
  problem = compareTree(*root, *reference->document.RootElement(), "", places, &events);
  if (problem.empty()) problem = compareEvents(recorder.events(), events);
  if (problem.empty()) problem = recorder.problem();
  if (!problem.empty()) return problem;

  // The handle in root must keep the tree whole after the serializer has let go of it. No events
  // are collected this time, as they have already been compared.
  serializer.reset();
  if (serializer.getDocumentNode()) return "reset() kept the document node";
  problem = compareTree(*root, *reference->document.RootElement(), "", places, nullptr);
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
    // The block closes the stream, and so flushes it, before the parser opens the file.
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
    // Where char is signed, a byte from 0x80 up would be negative and print as more than two hex
    // digits. The backslash is escaped too, so that an escape cannot be mistaken for data.
    const auto byte = static_cast<unsigned char>(data[i]);
    if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
      out += static_cast<char>(byte);
    } else {
      // An escape takes four characters and the closing NUL.
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      out += escaped;
    }
  }
  // The limit counts bytes of the data, not of the output, which can be four times as long plus
  // the dots.
  if (data.size() > limit) out += "...";
  return out;
}

}  // namespace differential
}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv
