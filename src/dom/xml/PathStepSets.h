#ifndef TOLV_DATA_DOM_XML_PATHSTEPSETS_H
#define TOLV_DATA_DOM_XML_PATHSTEPSETS_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tolv {
namespace data {
namespace dom {
namespace xml {

// Sets of a path's steps by number, as the walk of PathSelection.cpp keeps them for every
// node: two kinds with the same operations, so that the walk is written once for both.
using PathWord = std::uint64_t;
constexpr std::size_t kPathWordBits = 64;

// A set of steps in one word: a path of up to 63 steps, which is nearly every path.
class OneWordStepSet {
 public:
  explicit OneWordStepSet(std::size_t /*steps*/) {}

  bool has(std::size_t step) const { return (word_ >> step & 1u) != 0; }
  void add(std::size_t step) { word_ |= PathWord{1} << step; }
  bool empty() const { return word_ == 0; }
  /// Each step moved to the next.
  OneWordStepSet next() const { return OneWordStepSet(word_ << 1, 0); }
  OneWordStepSet operator|(const OneWordStepSet& other) const {
    return OneWordStepSet(word_ | other.word_, 0);
  }
  OneWordStepSet operator&(const OneWordStepSet& other) const {
    return OneWordStepSet(word_ & other.word_, 0);
  }
  OneWordStepSet operator~() const { return OneWordStepSet(~word_, 0); }
  template <typename Visit>
  void forEach(Visit&& visit) const {
    for (PathWord rest = word_; rest != 0; rest &= rest - 1) {
      visit(static_cast<std::size_t>(__builtin_ctzll(rest)));
    }
  }

 private:
  OneWordStepSet(PathWord word, int /*tag*/) : word_(word) {}

  PathWord word_ = 0;
};

// A set of steps of any number, for longer paths: each set allocates its words.
class ManyWordStepSet {
 public:
  explicit ManyWordStepSet(std::size_t steps) : words_(steps / kPathWordBits + 1) {}

  bool has(std::size_t step) const {
    return (words_[step / kPathWordBits] >> step % kPathWordBits & 1u) != 0;
  }
  void add(std::size_t step) {
    words_[step / kPathWordBits] |= PathWord{1} << step % kPathWordBits;
  }
  bool empty() const {
    return std::all_of(words_.begin(), words_.end(), [](PathWord word) { return word == 0; });
  }
  ManyWordStepSet next() const {
    ManyWordStepSet moved = *this;
    for (std::size_t w = 0; w < words_.size(); ++w) {
      moved.words_[w] = words_[w] << 1 | (w > 0 ? words_[w - 1] >> (kPathWordBits - 1) : 0);
    }
    return moved;
  }
  ManyWordStepSet operator|(const ManyWordStepSet& other) const {
    ManyWordStepSet both = *this;
    for (std::size_t w = 0; w < words_.size(); ++w) both.words_[w] |= other.words_[w];
    return both;
  }
  ManyWordStepSet operator&(const ManyWordStepSet& other) const {
    ManyWordStepSet both = *this;
    for (std::size_t w = 0; w < words_.size(); ++w) both.words_[w] &= other.words_[w];
    return both;
  }
  ManyWordStepSet operator~() const {
    ManyWordStepSet other = *this;
    for (PathWord& word : other.words_) word = ~word;
    return other;
  }
  template <typename Visit>
  void forEach(Visit&& visit) const {
    for (std::size_t w = 0; w < words_.size(); ++w) {
      for (PathWord rest = words_[w]; rest != 0; rest &= rest - 1) {
        visit(w * kPathWordBits + static_cast<std::size_t>(__builtin_ctzll(rest)));
      }
    }
  }

 private:
  std::vector<PathWord> words_;
};

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv

#endif  // TOLV_DATA_DOM_XML_PATHSTEPSETS_H
