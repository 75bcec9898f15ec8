#ifndef TOLV_DATA_TESTS_TESTHELPERS_H
#define TOLV_DATA_TESTS_TESTHELPERS_H

// What the tests share: one text form of a tree, the generators of deep and wide texts, a
// scratch folder for files, and a node of no format.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <utility>

#include <tolv/data/dom/INode.h>

namespace tolv {
namespace data {
namespace dom {
namespace test {

/// The text of an attribute value; "<not text>" for any other alternative of ValueType.
inline std::string textOf(const INode::ValueType& value) {
  return value.which() == INode::kTextIndex ? boost::get<std::string>(value) : "<not text>";
}

/// A tree on one line: the name, the attribute map in its order, the children in theirs, as
/// in "a[x=1,y=2](b,c(d))".
inline std::string render(const INode& node) {
  std::string out = node.getName();
  if (!node.getAttributes().empty()) {
    out += '[';
    for (const auto& entry : node.getAttributes()) {
      if (out.back() != '[') out += ',';
      out += entry.first + '=' + textOf(entry.second);
    }
    out += ']';
  }
  if (!node.getNodes().empty()) {
    out += '(';
    for (const NodePtr& child : node.getNodes()) {
      if (out.back() != '(') out += ',';
      out += render(*child);
    }
    out += ')';
  }
  return out;
}

/// As render(const INode&); "<none>" for an empty handle.
inline std::string render(const NodePtr& node) { return node ? render(*node) : "<none>"; }

/// The number of elements in the tree below `node`, `node` among them.
inline int countElements(const NodePtr& node) {
  int count = 1;
  for (const NodePtr& child : node->getNodes()) count += countElements(child);
  return count;
}

/// `piece` `count` times over.
inline std::string repeat(const std::string& piece, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += piece;
  return text;
}

/// `depth` elements e, each inside the one before, with `leaf` inside the innermost.
inline std::string nested(int depth, const std::string& leaf = "") {
  std::string text;
  for (int i = 0; i < depth; ++i) text += "<e>";
  text += leaf;
  for (int i = 0; i < depth; ++i) text += "</e>";
  return text;
}

/// One element a with `count` attributes a0="0", a1="1", ...
inline std::string withAttributes(int count) {
  std::string text = "<a";
  for (int i = 0; i < count; ++i) {
    text += " a" + std::to_string(i) + "=\"" + std::to_string(i) + '"';
  }
  return text + "/>";
}

/// A new folder in the temporary folder (TMPDIR, else /tmp), removed with everything in it
/// when this goes; path() is empty when it could not be made.
class ScratchDir {
 public:
  ScratchDir() {
    std::error_code ignored;
    std::string pattern =
        (std::filesystem::temp_directory_path(ignored) / "tolv-data-test-XXXXXX").string();
    if (!ignored && mkdtemp(&pattern[0]) != nullptr) path_ = pattern;
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  ~ScratchDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }

  const std::string& path() const { return path_; }
  /// Writes `content` to the file `name` in the folder and returns its path.
  std::string write(const std::string& name, const std::string& content) const {
    std::string file = path_ + "/" + name;
    std::ofstream(file, std::ios::binary) << content;
    return file;
  }

 private:
  std::string path_;
};

/// A node of no format, for what must work on every INode: a name and children, no values.
class PlainNode : public INode {
 public:
  explicit PlainNode(std::string name) : name_(std::move(name)) {}

  /// A handle to a new PlainNode named `name`.
  static NodePtr make(const std::string& name) { return SharedPtr<PlainNode>(new PlainNode(name)); }

  /// Ignores an empty handle and this node itself, as INode says.
  void addNode(NodePtr node) override {
    if (node && node.get() != this) children_.push_back(std::move(node));
  }
  NodePtr getNodeByName(const std::string& name) const override {
    for (const NodePtr& child : children_) {
      if (child->getName() == name) return child;
    }
    return {};
  }
  NodePtr getNodeById(const std::string& /*id*/) const override { return {}; }
  const NodeList& getNodes() const override { return children_; }
  std::string getName() const override { return name_; }
  void setName(const std::string& name) override { name_ = name; }
  const AttributeMap& getAttributes() const override { return attributes_; }
  ValueType getAttributeValue(const std::string& /*name*/) const override { return NullType(); }
  void setAttributeValue(const std::string& /*name*/, const ValueType& /*value*/) override {}
  virtual ~PlainNode() = default;

 private:
  std::string name_;
  NodeList children_;
  AttributeMap attributes_;
};

}  // namespace test
}  // namespace dom
}  // namespace data
}  // namespace tolv

#endif  // TOLV_DATA_TESTS_TESTHELPERS_H
