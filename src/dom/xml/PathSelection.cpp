#include "PathSelection.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <string>
#include <system_error>
#include <vector>

#include "PathStepSets.h"

namespace tolv {
namespace data {
namespace dom {
namespace xml {
namespace {

// The test of nearly every step comes first, ahead of the switch over all of them.
inline bool nameMatches(const PathStep& step, const std::string& name) {
  if (step.test == PathStep::NameTest::kExact) return name == step.name;
  switch (step.test) {
    case PathStep::NameTest::kAny:
      return true;
    case PathStep::NameTest::kExact:
      return name == step.name;
    case PathStep::NameTest::kAnyPrefix: {
      if (name == step.name) return true;
      const std::size_t colon = name.find(':');
      return colon != std::string::npos && colon > 0 &&
             name.compare(colon + 1, std::string::npos, step.name) == 0;
    }
  }
  return false;
}

bool passes(const INode& node, const PathFilter& filter) {
  const INode::AttributeMap& attributes = node.getAttributes();
  const auto found = attributes.find(filter.attribute);
  if (found == attributes.end()) return false;
  if (filter.kind == PathFilter::Kind::kHasAttribute) return true;
  const std::string* const text = boost::get<std::string>(&found->second);
  return text != nullptr ? *text == filter.value : valueText(found->second) == filter.value;
}

bool hasPosition(const PathStep& step) {
  return std::any_of(step.filters.begin(), step.filters.end(), [](const PathFilter& filter) {
    return filter.kind == PathFilter::Kind::kPosition;
  });
}

// Whether `step`, which has no position, selects `node`, whose name is `name` (not read
// when no step tests names).
bool selects(const PathStep& step, const INode& node, const std::string& name) {
  if (!nameMatches(step, name)) return false;
  for (const PathFilter& filter : step.filters) {
    if (!passes(node, filter)) return false;
  }
  return true;
}

// The walk keeps, for each node it is to visit, sets of steps: step 0 stands for the
// document, the root's parent, and step i for the path's step i (from 1). A node's `matched`
// set holds the steps that select it; its `inherited` set the `//` steps below whose context
// its parent lies. A node is then a parent for step i when step i is a child step and the
// node is selected by step i - 1, or when step i is a `//` step and the node, or an element
// above it, is selected by step i - 1. Every step is so applied to the children of each of
// its parents once, in one walk in document order, which hands out the nodes the last step
// selects in document order and each once, and never enters a subtree that no step can
// reach.
template <typename Set>
class PathWalk {
 public:
  explicit PathWalk(const CompiledPath& path)
      : path_(path),
        last_(path.steps.size()),
        anyDepthSteps_(last_),
        childSteps_(last_),
        positionSteps_(last_),
        namedSteps_(last_),
        none_(last_) {
    for (std::size_t i = 1; i <= last_; ++i) {
      const PathStep& step = path.steps[i - 1];
      (step.anyDepth ? anyDepthSteps_ : childSteps_).add(i);
      if (hasPosition(step)) positionSteps_.add(i);
      if (step.test != PathStep::NameTest::kAny) namedSteps_.add(i);
    }
  }

  template <typename Take>
  void run(const NodePtr& root, Take&& take) {
    const INode::NodeList top{root};
    Set document = none_;
    document.add(0);
    enter(top, document, none_);
    while (!frames_.empty()) {
      Frame& frame = frames_.back();
      if (frame.next == frame.children->size()) {
        if (frame.counted != kNone) {
          counted_.erase(counted_.begin() + static_cast<std::ptrdiff_t>(frame.counted),
                         counted_.end());
        }
        frames_.pop_back();
        continue;
      }
      const std::size_t j = frame.next++;
      const NodePtr& node = (*frame.children)[j];
      if (!node) continue;
      Set matched = frame.counted != kNone ? counted_[frame.counted + j] : none_;
      if (!frame.offered.empty()) test(*node, frame.offered, &matched);
      if (matched.has(last_)) take(node);
      const INode::NodeList& children = node->getNodes();
      if (children.empty()) continue;
      const Set scope = frame.scope;  // enter() may move the frames.
      enter(children, matched, scope);
    }
  }

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  // The children of one parent being visited, in order, and what the steps make of them.
  struct Frame {
    const INode::NodeList* children;
    std::size_t next;
    // The `//` steps whose context is the parent or an element above it.
    Set scope;
    // The steps without a position for which the parent is a parent: each child is tested.
    Set offered;
    // Where counted_ holds the children's sets from the steps with a position, or kNone.
    std::size_t counted;
  };

  // Adds to `matched` the steps of `offered`, which have no position, that select `node`.
  void test(const INode& node, const Set& offered, Set* matched) const {
    const std::string name = (offered & namedSteps_).empty() ? std::string() : node.getName();
    offered.forEach([&](std::size_t step) {
      if (selects(path_.steps[step - 1], node, name)) matched->add(step);
    });
  }

  // Works out for which steps a node with the sets `matched` and `inherited` is a parent,
  // and if it is one for any step, visits its children next. A step with a position counts
  // among the children here; one without tests each child when it is visited.
  void enter(const INode::NodeList& children, const Set& matched, const Set& inherited) {
    const Set next = matched.next();
    const Set scope = (inherited | next) & anyDepthSteps_;
    const Set parentOf = scope | (next & childSteps_);
    if (parentOf.empty()) return;
    const Set counted = parentOf & positionSteps_;
    std::size_t base = kNone;
    if (!counted.empty()) {
      base = counted_.size();
      counted_.resize(base + children.size(), none_);
      namesRead_ = false;
      counted.forEach([&](std::size_t step) { countChildren(step, children, base); });
    }
    frames_.push_back({&children, 0, scope, parentOf & ~positionSteps_, base});
  }

  // Adds `step`, which has a position, to the sets from `base` on in counted_ of the
  // children it selects.
  void countChildren(std::size_t step, const INode::NodeList& children, std::size_t base) {
    const PathStep& test = path_.steps[step - 1];
    readNames(test, children);
    candidates_.clear();
    for (std::size_t j = 0; j < children.size(); ++j) {
      if (children[j] && (test.test == PathStep::NameTest::kAny || nameMatches(test, names_[j]))) {
        candidates_.push_back(j);
      }
    }
    for (const PathFilter& filter : test.filters) {
      if (candidates_.empty()) break;
      if (filter.kind == PathFilter::Kind::kPosition) {
        const bool there = filter.position <= candidates_.size();
        if (there) candidates_.front() = candidates_[filter.position - 1];
        candidates_.resize(there ? 1 : 0);
      } else {
        candidates_.erase(
            std::remove_if(candidates_.begin(), candidates_.end(),
                           [&](std::size_t j) { return !passes(*children[j], filter); }),
            candidates_.end());
      }
    }
    for (const std::size_t j : candidates_) counted_[base + j].add(step);
  }

  // The children's names, read once for all the steps with a position that test them.
  void readNames(const PathStep& test, const INode::NodeList& children) {
    if (test.test == PathStep::NameTest::kAny || namesRead_) return;
    names_.resize(children.size());
    for (std::size_t j = 0; j < children.size(); ++j) {
      if (children[j]) names_[j] = children[j]->getName();
    }
    namesRead_ = true;
  }

  const CompiledPath& path_;
  const std::size_t last_;
  Set anyDepthSteps_;
  Set childSteps_;
  Set positionSteps_;
  Set namedSteps_;
  const Set none_;
  // One frame for each element on the way down to the node visited, the innermost last.
  std::vector<Frame> frames_;
  std::vector<Set> counted_;
  // Scratch of one node's children, kept from node to node.
  std::vector<std::string> names_;
  bool namesRead_ = false;
  std::vector<std::size_t> candidates_;
};

struct TextOfValue : boost::static_visitor<std::string> {
  std::string operator()(const std::string& text) const { return text; }
  std::string operator()(INode::NullType) const { return {}; }
  std::string operator()(float number) const {
    char digits[32];
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof(digits), number);
    return end.ec == std::errc() ? std::string(digits, end.ptr) : std::string();
  }
  // Character-sized alternatives are numbers here, not characters.
  std::string operator()(unsigned char number) const { return std::to_string(number + 0u); }
  std::string operator()(signed char number) const { return std::to_string(number + 0); }
  template <typename Integer>
  std::string operator()(Integer number) const {
    return std::to_string(number);
  }
};

// Runs the walk with a set of steps wide enough for the path.
template <typename Take>
void walk(const CompiledPath& path, const NodePtr& root, Take&& take) {
  if (path.steps.size() < kPathWordBits) {
    PathWalk<OneWordStepSet>(path).run(root, take);
  } else {
    PathWalk<ManyWordStepSet>(path).run(root, take);
  }
}

}  // namespace

INode::NodeList selectElements(const CompiledPath& path, const NodePtr& root) {
  INode::NodeList selected;
  walk(path, root, [&selected](const NodePtr& node) { selected.push_back(node); });
  return selected;
}

void forEachSelected(const CompiledPath& path, const NodePtr& root,
                     const std::function<void(const NodePtr&)>& take) {
  walk(path, root, take);
}

std::string valueText(const INode::ValueType& value) {
  return boost::apply_visitor(TextOfValue(), value);
}

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv
