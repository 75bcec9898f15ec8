#include "TreeOutput.h"

#include <cstdio>
#include <nlohmann/json.hpp>

namespace tolv {
namespace tools {
namespace {

using data::dom::INode;
using data::dom::NodePtr;
// Insertion order keeps "name", "attributes", "children" and the attribute map's order.
using Json = nlohmann::ordered_json;

void printTree(std::ostream& out, const INode& node, std::size_t depth) {
  out << std::string(depth * 2, ' ') << escapeText(node.getName());
  for (const auto& attribute : node.getAttributes()) {
    out << ' ' << escapeText(attribute.first) << "=\"" << escapeText(valueText(attribute.second))
        << '"';
  }
  out << '\n';
  for (const NodePtr& child : node.getNodes()) printTree(out, *child, depth + 1);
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
  std::string operator()(float number) const { return Json(number).dump(); }
  template <typename Integer>
  std::string operator()(Integer number) const {
    return std::to_string(static_cast<long long>(number));
  }
};

Json toJson(const INode& node) {
  Json attributes = Json::object();
  for (const auto& attribute : node.getAttributes()) {
    attributes[attribute.first] = boost::apply_visitor(JsonValue(), attribute.second);
  }
  Json children = Json::array();
  for (const NodePtr& child : node.getNodes()) children.push_back(toJson(*child));
  return Json{{"name", node.getName()},
              {"attributes", std::move(attributes)},
              {"children", std::move(children)}};
}

}  // namespace

void printTree(std::ostream& out, const INode& node) { printTree(out, node, 0); }

void printJson(std::ostream& out, const INode& node) {
  out << toJson(node).dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
}

std::string escapeText(const std::string& text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '&') {
      escaped += "&amp;";
    } else if (c == '<') {
      escaped += "&lt;";
    } else if (c == '"') {
      escaped += "&quot;";
    } else if (byte < 0x20 || byte == 0x7f) {
      char reference[8];
      std::snprintf(reference, sizeof reference, "&#x%X;", byte);
      escaped += reference;
    } else {
      escaped += c;
    }
  }
  return escaped;
}

std::string valueText(const INode::ValueType& value) {
  return boost::apply_visitor(TextValue(), value);
}

}  // namespace tools
}  // namespace tolv
