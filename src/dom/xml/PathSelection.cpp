#include "PathSelection.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

namespace tolv {
namespace data {
namespace dom {
namespace xml {
namespace {

// The walk keeps, for each node it is to visit, sets of steps as bits: bit 0 stands for the
// document, the root's parent, and bit i for the path's step i (from 1). A node's `matched`
// set holds the steps that select it; its `inherited` set the `//` steps below whose context
// its parent lies. A node is then a parent for step i when step i is a child step and the
// node is selected by step i - 1, or when step i is a `//` step and the node, or an element
// above it, is selected by step i - 1. Every step is so applied to the children of each of
// its parents once, in one walk in document order, which hands out the nodes the last step
// selects in document order and each once, and never enters a subtree that no step can
// reach.
using Word = std::uint64_t;
constexpr std::size_t kWordBits = 64;

bool has(const Word* bits, std::size_t bit) {
  return (bits[bit / kWordBits] >> (bit % kWordBits) & 1u) != 0;
}

void set(Word* bits, std::size_t bit) { bits[bit / kWordBits] |= Word{1} << (bit % kWordBits); }

bool none(const Word* bits, std::size_t words) {
  return std::all_of(bits, bits + words, [](Word word) { return word == 0; });
}

bool nameMatches(const PathStep& step, const std::string& name) {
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

class PathWalk {
 public:
  explicit PathWalk(const CompiledPath& path)
      : path_(path), last_(path.steps.size()), words_(last_ / kWordBits + 1) {
    anyDepthSteps_.assign(words_, 0);
    childSteps_.assign(words_, 0);
    for (std::size_t i = 1; i <= last_; ++i) {
      set(path.steps[i - 1].anyDepth ? anyDepthSteps_.data() : childSteps_.data(), i);
    }
    matched_.assign(words_, 0);
    inherited_.assign(words_, 0);
    scope_.assign(words_, 0);
    parentOf_.assign(words_, 0);
  }

  INode::NodeList run(const NodePtr& root) {
    INode::NodeList selected;
    const INode::NodeList top{root};
    std::fill(matched_.begin(), matched_.end(), 0);
    std::fill(inherited_.begin(), inherited_.end(), 0);
    set(matched_.data(), 0);
    expand(top);
    while (!pending_.empty()) {
      const NodePtr& node = *pending_.back();
      const auto state = states_.end() - static_cast<std::ptrdiff_t>(2 * words_);
      std::copy(state, state + static_cast<std::ptrdiff_t>(words_), matched_.begin());
      std::copy(state + static_cast<std::ptrdiff_t>(words_), states_.end(), inherited_.begin());
      pending_.pop_back();
      states_.erase(state, states_.end());
      if (!node) continue;
      if (has(matched_.data(), last_)) selected.push_back(node);
      expand(node->getNodes());
    }
    return selected;
  }

 private:
  // Works out for which steps the node of matched_ and inherited_ is a parent, and puts
  // those of its children that a step selects, or that lie below a `//` step's context, on
  // the stack, the first child on top.
  void expand(const INode::NodeList& children) {
    for (std::size_t w = 0; w < words_; ++w) {
      const Word shifted = matched_[w] << 1 | (w > 0 ? matched_[w - 1] >> (kWordBits - 1) : 0);
      scope_[w] = (inherited_[w] | shifted) & anyDepthSteps_[w];
      parentOf_[w] = scope_[w] | (shifted & childSteps_[w]);
    }
    if (none(parentOf_.data(), words_) || children.empty()) return;
    const std::size_t base = pending_.size();
    const std::size_t count = children.size();
    for (std::size_t j = count; j-- > 0;) {
      pending_.push_back(&children[j]);
      states_.insert(states_.end(), words_, 0);
      states_.insert(states_.end(), scope_.begin(), scope_.end());
    }
    namesRead_ = false;
    for (std::size_t i = 1; i <= last_; ++i) {
      if (!has(parentOf_.data(), i)) continue;
      for (const std::size_t j : selectChildren(path_.steps[i - 1], children)) {
        set(&states_[(base + count - 1 - j) * 2 * words_], i);
      }
    }
    if (none(scope_.data(), words_)) dropUnselected(base);
  }

  // The positions in `children` of those that `step` selects, in order.
  const std::vector<std::size_t>& selectChildren(const PathStep& step,
                                                 const INode::NodeList& children) {
    if (step.test != PathStep::NameTest::kAny && !namesRead_) {
      names_.resize(children.size());
      for (std::size_t j = 0; j < children.size(); ++j) {
        if (children[j]) names_[j] = children[j]->getName();
      }
      namesRead_ = true;
    }
    candidates_.clear();
    for (std::size_t j = 0; j < children.size(); ++j) {
      if (children[j] && (step.test == PathStep::NameTest::kAny || nameMatches(step, names_[j]))) {
        candidates_.push_back(j);
      }
    }
    for (const PathFilter& filter : step.filters) {
      if (candidates_.empty()) break;
      if (filter.kind == PathFilter::Kind::kPosition) {
        const std::size_t kept = filter.position <= candidates_.size()
                                     ? candidates_[filter.position - 1]
                                     : std::string::npos;
        candidates_.clear();
        if (kept != std::string::npos) candidates_.push_back(kept);
      } else {
        candidates_.erase(
            std::remove_if(candidates_.begin(), candidates_.end(),
                           [&](std::size_t j) { return !passes(*children[j], filter); }),
            candidates_.end());
      }
    }
    return candidates_;
  }

  // Without a `//` step above them, children that no step selects lead nowhere.
  void dropUnselected(std::size_t base) {
    std::size_t kept = base;
    for (std::size_t at = base; at < pending_.size(); ++at) {
      const Word* const state = &states_[at * 2 * words_];
      if (none(state, words_)) continue;
      pending_[kept] = pending_[at];
      std::copy(state, state + 2 * words_, &states_[kept * 2 * words_]);
      ++kept;
    }
    pending_.resize(kept);
    states_.resize(kept * 2 * words_);
  }

  const CompiledPath& path_;
  const std::size_t last_;
  const std::size_t words_;
  std::vector<Word> anyDepthSteps_;
  std::vector<Word> childSteps_;
  // The node being visited.
  std::vector<Word> matched_;
  std::vector<Word> inherited_;
  std::vector<Word> scope_;
  std::vector<Word> parentOf_;
  // The nodes still to visit, the next at the back, and their sets, 2 * words_ each: matched,
  // then inherited.
  std::vector<const NodePtr*> pending_;
  std::vector<Word> states_;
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

}  // namespace

INode::NodeList selectElements(const CompiledPath& path, const NodePtr& root) {
  return PathWalk(path).run(root);
}

std::string valueText(const INode::ValueType& value) {
  return boost::apply_visitor(TextOfValue(), value);
}

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv
