/*
 * Parses a path's text once, when the Path is built, and answers queries from that parsed form. A
 * text outside the grammar is kept with its error and offset, and queries on it come back empty.
 * The walk in PathSelection finds the elements; the code here then applies the path's ending,
 * text() or @X, to each one.
 */
#include <tolv/data/dom/xml/Path.h>

#include <string>
#include <utility>
#include <vector>

#include <boost/make_shared.hpp>

#include <tolv/data/dom/xml/XmlNode.h>

#include "PathParser.h"
#include "PathSelection.h"

namespace tolv {
namespace data {
namespace dom {
namespace xml {

struct Path::Compiled {
  CompiledPath path;
  bool valid = false;
};

namespace {

// The value that a path ending in @X or text() gives of `node`; false where it has none.
bool valueOf(const CompiledPath& path, const INode& node, std::string* value) {
  if (path.target == CompiledPath::Target::kText) {
    const auto* const element = dynamic_cast<const XmlNode*>(&node);
    if (element == nullptr) return false;
    *value = element->getText();
    // Empty text counts as no value, so A/text() passes over an empty A, while A/@X still gives an
    // X that is present but empty.
    return !value->empty();
  }
  const INode::AttributeMap& attributes = node.getAttributes();
  const auto found = attributes.find(path.attribute);
  if (found == attributes.end()) return false;
  *value = valueText(found->second);
  return true;
}

}  // namespace

Path::Path(const std::string& text) {
  const SharedPtr<Compiled> compiled = boost::make_shared<Compiled>();
  compiled->valid = parsePath(text, &compiled->path);
  compiled_ = compiled;
}

bool Path::valid() const { return compiled_->valid; }

const std::string& Path::error() const { return compiled_->path.error; }

std::size_t Path::errorOffset() const { return compiled_->path.errorOffset; }

bool Path::givesValues() const {
  return valid() && compiled_->path.target != CompiledPath::Target::kNode;
}

INode::NodeList Path::select(const NodePtr& root) const {
  // The walk needs a valid path and a root. A failed parse can leave steps behind: "A/" fails
  // after storing step A, which would otherwise select elements.
  if (!valid() || !root) return {};
  const CompiledPath& path = compiled_->path;
  if (path.target == CompiledPath::Target::kNode) return selectElements(path, root);
  INode::NodeList selected;
  std::string value;
  forEachSelected(path, root, [&](const NodePtr& node) {
    if (valueOf(path, *node, &value)) selected.push_back(node);
  });
  return selected;
}

std::vector<std::string> Path::values(const NodePtr& root) const {
  std::vector<std::string> values;
  if (!givesValues() || !root) return values;
  const CompiledPath& path = compiled_->path;
  forEachSelected(path, root, [&](const NodePtr& node) {
    // Declared afresh for each node, since its content is moved into the result.
    std::string value;
    if (valueOf(path, *node, &value)) values.push_back(std::move(value));
  });
  return values;
}

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv
