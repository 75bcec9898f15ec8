#include "PathParser.h"

#include <cstring>
#include <limits>
#include <set>
#include <tuple>
#include <unordered_set>
#include <utility>

#include "Escaping.h"
#include "TreeOutput.h"

namespace tolv {
namespace tools {
namespace {

using data::dom::INode;
using data::dom::NodePtr;

const char kFilterForms[] = "a filter is [N], [@NAME] or [@NAME='VALUE']";
const char kNameOrAny[] = "expected NAME or *";

bool isLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// XML's name characters as TinyXML reads them; every byte of a multi-byte character is one.
bool startsName(unsigned char c) { return isLetter(c) || c == '_' || c == ':' || c >= 0x80; }
bool continuesName(unsigned char c) { return startsName(c) || isDigit(c) || c == '-' || c == '.'; }

// Characters a terminal shows for `text`, which escapeTerminal() has made valid UTF-8.
std::size_t shownWidth(const std::string& text) {
  std::size_t width = 0;
  for (const char c : text) width += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return width;
}

// Reads a PATH by the grammar of `tolv-xml --help`, one character at a time, so that a
// failure knows the character where it stopped.
class PathParser {
 public:
  explicit PathParser(const std::string& path) : path_(path) {}

  bool parse(PathQuery* query) {
    bool anyDepth = next('/') && next('/');
    for (;;) {
      PathStep step;
      step.anyDepth = anyDepth;
      if (!readStep(&step)) return false;
      query->steps.push_back(std::move(step));
      if (atEnd()) return true;
      if (nextText("/text()")) {
        query->target = PathQuery::Target::kText;
        return atEnd() || fail("text() ends the PATH");
      }
      if (next('@') || nextText("/@")) {
        query->target = PathQuery::Target::kAttribute;
        return readAttributeTail(&query->attribute);
      }
      if (!next('/')) return fail(peek() == '(' ? kFunctions : "expected /, //, [ or @");
      anyDepth = next('/');
    }
  }

  /// What went wrong, then the PATH and a caret under where, each on a line of its own.
  std::string error() const {
    const std::string shown = escapeTerminal(path_);
    const std::size_t caret = shownWidth(escapeTerminal(path_.substr(0, at_)));
    return "--get PATH: " + std::string(why_) + "\n  " + shown + "\n  " + std::string(caret, ' ') +
           '^';
  }

 private:
  static constexpr const char* kFunctions =
      "no function is supported but text(), at the end after an element step (A/text())";
  static constexpr const char* kTextWithoutElement =
      "text() follows an element step, as in A/text()";

  bool atEnd() const { return at_ == path_.size(); }
  unsigned char peek() const { return atEnd() ? '\0' : static_cast<unsigned char>(path_[at_]); }

  bool next(char c) {
    if (atEnd() || path_[at_] != c) return false;
    ++at_;
    return true;
  }

  bool nextText(const char* text) {
    const std::size_t length = std::strlen(text);
    if (path_.compare(at_, length, text) != 0) return false;
    at_ += length;
    return true;
  }

  bool fail(const char* why) {
    why_ = why;
    return false;
  }

  bool failAt(std::size_t at, const char* why) {
    at_ = at;
    return fail(why);
  }

  std::string readName() {
    const std::size_t begin = at_;
    if (startsName(peek())) {
      while (!atEnd() && continuesName(peek())) ++at_;
    }
    return path_.substr(begin, at_ - begin);
  }

  bool readStep(PathStep* step) {
    if (next('*')) {
      step->name = "*";
    } else {
      const std::size_t begin = at_;
      step->name = readName();
      if (step->name.empty())
        return fail(peek() == '.' ? ". and .. are not supported" : kNameOrAny);
      const std::size_t axis = step->name.find("::");
      if (axis != std::string::npos) return failAt(begin + axis, "axes (::) are not supported");
      // parse() takes "/text()" after a step; here text() stands where an element step must.
      if (step->name == "text" && path_.compare(at_, 2, "()") == 0) {
        return failAt(begin, kTextWithoutElement);
      }
    }
    if (peek() == '(') return fail(kFunctions);
    while (next('[')) {
      PathFilter filter;
      if (!readFilter(&filter)) return false;
      step->filters.push_back(std::move(filter));
    }
    return true;
  }

  bool readFilter(PathFilter* filter) {
    if (isDigit(peek())) {
      if (!readPosition(&filter->position)) return false;
    } else if (next('@')) {
      filter->attribute = readName();
      if (filter->attribute.empty()) return fail(kFilterForms);
      filter->kind = PathFilter::Kind::kHasAttribute;
      if (next('=')) {
        filter->kind = PathFilter::Kind::kAttributeEquals;
        if (!readQuoted(&filter->value)) return false;
      }
    } else {
      return fail(kFilterForms);
    }
    return next(']') || fail(kFilterForms);
  }

  bool readPosition(std::size_t* position) {
    const std::size_t begin = at_;
    const std::size_t most = std::numeric_limits<std::size_t>::max();
    std::size_t value = 0;
    for (; isDigit(peek()); ++at_) {
      const std::size_t digit = peek() - '0';
      if (value > (most - digit) / 10) return failAt(begin, "the position is too large");
      value = value * 10 + digit;
    }
    if (value == 0) return failAt(begin, "positions count from 1");
    *position = value;
    return true;
  }

  bool readQuoted(std::string* value) {
    const char quote = static_cast<char>(peek());
    if (quote != '\'' && quote != '"') return fail(kFilterForms);
    const std::size_t close = path_.find(quote, at_ + 1);
    if (close == std::string::npos) return fail("the quote is not closed");
    *value = path_.substr(at_ + 1, close - at_ - 1);
    at_ = close + 1;
    return true;
  }

  bool readAttributeTail(std::string* attribute) {
    *attribute = readName();
    if (attribute->empty()) return fail("expected NAME after @");
    return atEnd() || fail("@NAME ends the PATH");
  }

  const std::string& path_;
  std::size_t at_ = 0;
  const char* why_ = "";
};

// Elements by address; nullptr stands for the document, the root's parent.
using NodeSet = std::unordered_set<const INode*>;

// Calls visit(element) for the root and every element below it, in document order.
template <typename Visit>
void forEachElement(const NodePtr& root, Visit&& visit) {
  std::vector<const NodePtr*> pending{&root};
  while (!pending.empty()) {
    const NodePtr& node = *pending.back();
    pending.pop_back();
    visit(node);
    const INode::NodeList& children = node->getNodes();
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
      pending.push_back(&*child);
    }
  }
}

// Calls visit(parent, children) for the document, with the root as its one child, and then
// for every element in document order.
template <typename Visit>
void forEachParent(const NodePtr& root, Visit&& visit) {
  const INode::NodeList top{root};
  visit(static_cast<const INode*>(nullptr), top);
  forEachElement(root, [&visit](const NodePtr& node) { visit(node.get(), node->getNodes()); });
}

// `context` with every element below one of its members.
NodeSet withDescendants(const NodePtr& root, NodeSet context) {
  forEachParent(root, [&context](const INode* parent, const INode::NodeList& children) {
    if (context.count(parent) == 0) return;
    for (const NodePtr& child : children) context.insert(child.get());
  });
  return context;
}

bool passes(const INode& node, const PathFilter& filter) {
  const INode::AttributeMap& attributes = node.getAttributes();
  const auto found = attributes.find(filter.attribute);
  if (found == attributes.end()) return false;
  return filter.kind == PathFilter::Kind::kHasAttribute || valueText(found->second) == filter.value;
}

// The filters without an attribute filter that repeats an earlier one: whatever is left
// when it comes has passed it already. So a node is tested by each of its attribute filters
// once, and by at most two of them that it passes for each of its attributes.
std::vector<PathFilter> withoutRepeats(const std::vector<PathFilter>& filters) {
  std::set<std::tuple<PathFilter::Kind, std::string, std::string>> seen;
  std::vector<PathFilter> kept;
  for (const PathFilter& filter : filters) {
    const bool repeat = filter.kind != PathFilter::Kind::kPosition &&
                        !seen.emplace(filter.kind, filter.attribute, filter.value).second;
    if (!repeat) kept.push_back(filter);
  }
  return kept;
}

// The children that pass every filter, each filter applied to what the ones before it left.
std::vector<const INode*> filtered(std::vector<const INode*> candidates,
                                   const std::vector<PathFilter>& filters) {
  for (const PathFilter& filter : filters) {
    if (candidates.empty()) break;
    std::vector<const INode*> kept;
    if (filter.kind == PathFilter::Kind::kPosition) {
      if (filter.position <= candidates.size()) kept.push_back(candidates[filter.position - 1]);
    } else {
      for (const INode* node : candidates) {
        if (passes(*node, filter)) kept.push_back(node);
      }
    }
    candidates.swap(kept);
  }
  return candidates;
}

NodeSet selectStep(const NodePtr& root, const NodeSet& context, const PathStep& step) {
  const NodeSet parents = step.anyDepth ? withDescendants(root, context) : context;
  const std::vector<PathFilter> filters = withoutRepeats(step.filters);
  NodeSet selected;
  forEachParent(root, [&](const INode* parent, const INode::NodeList& children) {
    if (parents.count(parent) == 0) return;
    std::vector<const INode*> candidates;
    for (const NodePtr& child : children) {
      if (step.name == "*" || child->getName() == step.name) candidates.push_back(child.get());
    }
    for (const INode* node : filtered(std::move(candidates), filters)) selected.insert(node);
  });
  return selected;
}

}  // namespace

bool parsePathQuery(const std::string& path, PathQuery* query, std::string* error) {
  *query = PathQuery();
  query->text = path;
  PathParser parser(path);
  if (parser.parse(query)) return true;
  *error = parser.error();
  return false;
}

std::vector<NodePtr> findMatches(const NodePtr& root, const PathQuery& query) {
  NodeSet context{nullptr};
  for (const PathStep& step : query.steps) {
    if (context.empty()) break;
    context = selectStep(root, context, step);
  }
  std::vector<NodePtr> matches;
  forEachElement(root, [&](const NodePtr& node) {
    if (context.count(node.get()) != 0) matches.push_back(node);
  });
  return matches;
}

}  // namespace tools
}  // namespace tolv
