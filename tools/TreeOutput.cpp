/*
 * Renders a node tree as indented text or as one line of JSON, and load reports as JSON records.
 * Both forms recurse through getNodes() and take element text from textOf(), while two visitors
 * turn attribute values into JSON or plain text. The JSON functions all end in dump(), which keeps
 * the encoding rules in one place.
 */
#include "TreeOutput.h"

#include <nlohmann/json.hpp>

#include <tolv/data/dom/xml/XmlNode.h>

#include "Escaping.h"

namespace tolv {
namespace tools {
namespace {

using data::dom::INode;
using data::dom::NodePtr;
// Insertion order keeps "name", "attributes", "text", "children" and the attribute map's order.
using Json = nlohmann::ordered_json;

// Only an XmlNode carries text; another kind of INode gives the empty string, which callers treat
// as no text.
std::string textOf(const INode& node) {
  const auto* const xmlNode = dynamic_cast<const data::dom::xml::XmlNode*>(&node);
  return xmlNode != nullptr ? xmlNode->getText() : std::string();
}

void printText(std::ostream& out, const std::string& text, bool fullText) {
  // The cut comes before escaping, so an escape sequence is neither split nor counted against the
  // width.
  const std::string shown = fullText ? text : firstCharacters(text, kTextWidth);
  out << " \"" << escapeMarkup(shown) << '"';
  if (shown.size() < text.size()) out << "...";
}

void printTree(std::ostream& out, const INode& node, const TreeStyle& style, std::size_t depth) {
  out << style.linePrefix << std::string(depth * 2, ' ') << escapeMarkup(node.getName());
  for (const auto& attribute : node.getAttributes()) {
    out << ' ' << escapeMarkup(attribute.first) << "=\""
        << escapeMarkup(valueText(attribute.second)) << '"';
  }
  const std::string text = textOf(node);
  if (!text.empty()) printText(out, text, style.fullText);
  out << '\n';
  for (const NodePtr& child : node.getNodes()) printTree(out, *child, style, depth + 1);
}

struct JsonValue : boost::static_visitor<Json> {
  Json operator()(const std::string& text) const { return text; }
  Json operator()(INode::NullType) const { return nullptr; }
  Json operator()(float number) const { return number; }
  // Character-sized alternatives are numbers here, not characters.
  Json operator()(unsigned char number) const { return static_cast<unsigned>(number); }
  Json operator()(signed char number) const { return static_cast<int>(number); }
  template <typename Integer>
  Json operator()(Integer number) const {
    return number;
  }
};

struct TextValue : boost::static_visitor<std::string> {
  std::string operator()(const std::string& text) const { return text; }
  std::string operator()(INode::NullType) const { return {}; }
  // Json's number format is used because std::to_string would pad 0.5 to "0.500000"; this way the
  // tree and the JSON show "0.5" alike.
  std::string operator()(float number) const { return Json(number).dump(); }
  template <typename Integer>
  std::string operator()(Integer number) const {
    // Widening makes a character-sized value print as its number, 65 as "65" and not as "A".
    return std::to_string(static_cast<long long>(number));
  }
};

Json treeJsonValue(const INode& node) {
  Json attributes = Json::object();
  for (const auto& attribute : node.getAttributes()) {
    attributes[attribute.first] = boost::apply_visitor(JsonValue(), attribute.second);
  }
  Json children = Json::array();
  for (const NodePtr& child : node.getNodes()) children.push_back(treeJsonValue(*child));
  // A braced list of pairs that each start with a string becomes a JSON object, not an array.
  // "text" and "children" are added afterwards because insertion order is output order.
  Json object{{"name", node.getName()}, {"attributes", std::move(attributes)}};
  std::string text = textOf(node);
  if (!text.empty()) object["text"] = std::move(text);
  object["children"] = std::move(children);
  return object;
}

// Bytes that are not valid UTF-8 become U+FFFD, so that every line is valid JSON.
std::string dump(const Json& json) {
  // An indent of -1 keeps the result on one line, and false leaves valid non-ASCII characters
  // unescaped.
  return escapeJsonControls(json.dump(-1, ' ', false, Json::error_handler_t::replace));
}

}  // namespace

void printTree(std::ostream& out, const INode& node, const TreeStyle& style) {
  printTree(out, node, style, 0);
}

std::string treeJson(const INode& node) { return dump(treeJsonValue(node)); }

std::string stringJson(const std::string& text) { return dump(Json(text)); }

std::string reportJson(const std::string& file, bool loaded,
                       const data::dom::xml::LoadReport& report) {
  Json record{{"file", file},
              {"loaded", loaded},
              {"status", toString(report.status)},
              {"description", report.description}};
  if (report.line > 0) {
    record["line"] = report.line;
    record["column"] = report.column;
  }
  return dump(record);
}

std::string valueText(const INode::ValueType& value) {
  return boost::apply_visitor(TextValue(), value);
}

}  // namespace tools
}  // namespace tolv
