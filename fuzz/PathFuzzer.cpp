// Paths over trees, both made from the input. A path of several steps must select what its
// steps select one after the other, read here with sets of nodes as XPath defines them, in
// document order and each once. A text read as a path must be refused with a place inside
// it, or select elements of the tree in document order, each once. A broken promise aborts.
//
// Input: a first byte below 0x80 counts 1 to 6 steps, each one byte (separator, name,
// filters), then one byte for the path's end (an element, @x or text()); the rest builds a
// tree, a byte an element or a close. A first byte from 0x80 on makes the rest a path text,
// read over a fixed tree.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <tolv/data/dom/xml/Path.h>
#include <tolv/data/dom/xml/XmlSerializer.h>

namespace {

namespace dom = tolv::data::dom;
using dom::INode;
using dom::NodePtr;
using dom::xml::Path;
using dom::xml::XmlSerializer;

constexpr std::size_t kMostTreeBytes = 256;
constexpr std::size_t kMostPathBytes = 512;

void require(bool condition, const char* promise) {
  if (condition) return;
  std::fprintf(stderr, "broken promise: %s\n", promise);
  std::abort();
}

// Names with and without prefixes, and values that compare as TinyXML reads them.
const char* const kNames[] = {"a", "b", "c", "p:b", "q:b", "b:c", "a", "p:a"};
const char* const kAttributes[] = {
    "", " x='1'", " x='2'", " y='1'", " x='1' y='2'", " xmlns:p='u'", " x=''", " y='1' x='2'"};
const char* const kStepNames[] = {"a", "b", "*", "*:b"};
const char* const kFilters[] = {"", "[1]", "[2]", "[@x]", "[@x='1']", "[@x][1]", "[1][@x]", "[@y]"};

// A document from `bytes`: each byte opens an element inside the open one, adds an empty
// one or a text, or closes the open one.
std::string documentOf(const std::uint8_t* bytes, std::size_t size) {
  std::string text = "<a x='1'>";
  std::vector<std::string> open = {"a"};
  for (std::size_t i = 0; i < size && i < kMostTreeBytes; ++i) {
    const std::uint8_t byte = bytes[i];
    const std::string name = kNames[(byte >> 2) & 7];
    const std::string attributes = kAttributes[byte >> 5];
    switch (byte & 3) {
      case 0:
        text += "<" + name + attributes + ">";
        open.push_back(name);
        break;
      case 1:
        if (open.size() > 1) {
          text += "</" + open.back() + ">";
          open.pop_back();
        }
        break;
      case 2:
        text += "<" + name + attributes + "/>";
        break;
      default:
        text += "t";
        break;
    }
  }
  for (auto name = open.rbegin(); name != open.rend(); ++name) text += "</" + *name + ">";
  return text;
}

// Each node of the tree of `root` by its place in document order.
std::map<const INode*, std::size_t> placesOf(const NodePtr& root) {
  std::map<const INode*, std::size_t> places;
  std::vector<const INode*> pending{root.get()};
  while (!pending.empty()) {
    const INode* const node = pending.back();
    pending.pop_back();
    places.emplace(node, places.size());
    const INode::NodeList& children = node->getNodes();
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
      pending.push_back(child->get());
    }
  }
  return places;
}

// `nodes` are nodes of the tree, in document order, each once.
void requireInOrder(const INode::NodeList& nodes,
                    const std::map<const INode*, std::size_t>& places) {
  std::size_t after = 0;
  for (const NodePtr& node : nodes) {
    const auto place = places.find(node.get());
    require(place != places.end(), "a path selects nodes of its tree");
    require(&node == &nodes.front() || place->second > after,
            "a path selects in document order, each once");
    after = place->second;
  }
}

// One step as the input chose it, read again here without the library's grammar.
struct Step {
  bool anyDepth;
  int name;    // kStepNames
  int filter;  // kFilters
};

bool nameFits(int name, const std::string& actual) {
  switch (name) {
    case 0:
      return actual == "a";
    case 1:
      return actual == "b";
    case 2:
      return true;
    default: {
      const std::size_t colon = actual.find(':');
      return actual == "b" || (colon != std::string::npos && colon > 0 &&
                               actual.compare(colon + 1, std::string::npos, "b") == 0);
    }
  }
}

bool hasX(const NodePtr& node, const char* value) {
  const auto found = node->getAttributes().find("x");
  return found != node->getAttributes().end() &&
         (value == nullptr || boost::get<std::string>(found->second) == value);
}

bool hasY(const NodePtr& node) {
  return node->getAttributes().find("y") != node->getAttributes().end();
}

INode::NodeList keep(const INode::NodeList& nodes, bool (*fits)(const NodePtr&)) {
  INode::NodeList kept;
  for (const NodePtr& node : nodes) {
    if (fits(node)) kept.push_back(node);
  }
  return kept;
}

INode::NodeList nth(const INode::NodeList& nodes, std::size_t position) {
  return nodes.size() >= position ? INode::NodeList{nodes[position - 1]} : INode::NodeList{};
}

// What the filter of `step` leaves of one parent's children that pass its name test.
INode::NodeList filtered(const Step& step, INode::NodeList nodes) {
  const auto withX = [](const NodePtr& node) { return hasX(node, nullptr); };
  const auto withX1 = [](const NodePtr& node) { return hasX(node, "1"); };
  switch (step.filter) {
    case 1:
      return nth(nodes, 1);
    case 2:
      return nth(nodes, 2);
    case 3:
      return keep(nodes, withX);
    case 4:
      return keep(nodes, withX1);
    case 5:
      return nth(keep(nodes, withX), 1);
    case 6:
      return keep(nth(nodes, 1), withX);
    case 7:
      return keep(nodes, hasY);
    default:
      return nodes;
  }
}

void withBelow(const NodePtr& node, std::vector<NodePtr>* nodes) {
  nodes->push_back(node);
  for (const NodePtr& child : node->getNodes()) withBelow(child, nodes);
}

// What the steps select one after the other, each step applied to every parent it has:
// the elements the step before selected, or for a `//` step those and all below them; the
// document, whose one child is the root, before the first step.
INode::NodeList stepByStep(const NodePtr& root, const std::vector<Step>& steps,
                           const std::map<const INode*, std::size_t>& places) {
  const INode::NodeList top{root};
  INode::NodeList context;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    std::vector<const INode::NodeList*> parents;
    if (i == 0) parents.push_back(&top);
    std::vector<NodePtr> below;
    for (const NodePtr& node : context) {
      if (steps[i].anyDepth) {
        withBelow(node, &below);
      } else {
        below.push_back(node);
      }
    }
    if (i == 0 && steps[i].anyDepth) withBelow(root, &below);
    for (const NodePtr& node : below) parents.push_back(&node->getNodes());
    std::map<std::size_t, NodePtr> next;
    for (const INode::NodeList* children : parents) {
      INode::NodeList named;
      for (const NodePtr& child : *children) {
        if (nameFits(steps[i].name, child->getName())) named.push_back(child);
      }
      for (const NodePtr& node : filtered(steps[i], named)) {
        next.emplace(places.at(node.get()), node);
      }
    }
    context.clear();
    for (const auto& entry : next) context.push_back(entry.second);
  }
  return context;
}

void checkSteps(const std::uint8_t* data, std::size_t size) {
  const std::size_t count = 1 + data[0] % 6;
  if (size < 2 + count) return;
  std::vector<Step> steps;
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t byte = data[1 + i];
    steps.push_back({(byte & 1) != 0, (byte >> 1) & 3, (byte >> 3) & 7});
    if (steps.back().anyDepth) {
      text += "//";
    } else if (i > 0) {
      text += "/";
    }
    text += kStepNames[steps.back().name] + std::string(kFilters[steps.back().filter]);
  }
  const std::uint8_t end = data[1 + count] % 3;
  const std::string target = end == 0 ? "" : end == 1 ? "@x" : "/text()";
  XmlSerializer serializer;
  require(serializer.parseData(documentOf(data + 2 + count, size - 2 - count), false),
          "the generated document loads");
  const NodePtr root = serializer.getDocumentNode();
  const auto places = placesOf(root);
  const Path path(text + target);
  require(path.valid(), "a path made of the grammar's steps compiles");
  const INode::NodeList selected = path.select(root);
  requireInOrder(selected, places);

  INode::NodeList expected;
  std::vector<std::string> values;
  for (const NodePtr& node : stepByStep(root, steps, places)) {
    const auto attribute = node->getAttributes().find("x");
    const std::string own = dom::xml::getText(node);
    if (end == 1 && attribute == node->getAttributes().end()) continue;
    if (end == 2 && own.empty()) continue;
    expected.push_back(node);
    if (end != 0) values.push_back(end == 1 ? boost::get<std::string>(attribute->second) : own);
  }
  require(selected == expected, "a path selects what its steps select one after the other");
  require(path.values(root) == values, "values() gives the value of each element selected");
  require(Path(path).select(root) == selected, "a copy selects the same");
}

void checkText(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), std::min(size, kMostPathBytes));
  XmlSerializer serializer;
  serializer.parseData("<a x='1'><b><a x='2'>t</a><p:a/></b><b y='1'/>u</a>", false);
  const NodePtr root = serializer.getDocumentNode();
  const Path path(text);
  require(path.valid() == path.error().empty(), "an invalid path says what is wrong");
  require(path.errorOffset() <= text.size(), "the error's place lies inside the text");
  const INode::NodeList selected = path.select(root);
  const std::vector<std::string> values = path.values(root);
  if (!path.valid()) {
    require(selected.empty() && values.empty(), "an invalid path selects nothing");
    return;
  }
  requireInOrder(selected, placesOf(root));
  require(path.givesValues() ? values.size() == selected.size() : values.empty(),
          "values() gives one value for each element select() gives");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  if (data[0] < 0x80) {
    checkSteps(data, size);
  } else {
    checkText(data + 1, size - 1);
  }
  return 0;
}
