#ifndef TOLV_DATA_SRC_DOM_XML_WELLFORMED_NAMELIST_H
#define TOLV_DATA_SRC_DOM_XML_WELLFORMED_NAMELIST_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace tolv {
namespace data {
namespace dom {
namespace xml {
namespace wellformed {

/// A name in the text, with a key that tells most unequal names apart in one comparison.
struct NameRef {
  const char* data;
  std::uint32_t size;
  std::uint32_t key;

  std::string_view view() const { return std::string_view(data, size); }
  bool operator==(const NameRef& other) const {
    return key == other.key && size == other.size && std::memcmp(data, other.data, size) == 0;
  }
  bool operator!=(const NameRef& other) const { return !(*this == other); }
};

inline NameRef nameRef(std::string_view name) {
  const auto at = [&name](std::size_t i) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(name[i]));
  };
  const std::size_t last = name.size() - 1;
  const std::uint32_t key = (static_cast<std::uint32_t>(name.size()) & 0xFF) | at(0) << 8 |
                            at(last) << 16 | at(last / 2) << 24;
  return NameRef{name.data(), static_cast<std::uint32_t>(name.size()), key};
}

/**
 * Names in a list that keeps its first kInline in itself, so that a check of most texts
 * allocates nothing: the open elements, the attributes of one tag.
 */
class NameList {
 public:
  NameList() {}  // NOLINT: the inline names are written before they are read.
  NameList(const NameList&) = delete;
  NameList& operator=(const NameList&) = delete;

  // Field by field: a copy of the whole, just built, would be one wide load of narrow
  // stores, which the processor cannot forward.
  void push(const NameRef& name) {
    if (size_ < kInline) {
      NameRef& slot = inline_[size_];
      slot.data = name.data;
      slot.size = name.size;
      slot.key = name.key;
    } else {
      if (!overflow_) overflow_.reset(new std::vector<NameRef>());
      overflow_->push_back(name);
    }
    ++size_;
  }
  void pop() {
    --size_;
    if (size_ >= kInline) overflow_->pop_back();
  }
  void clear() {
    if (size_ > kInline) overflow_->clear();
    size_ = 0;
  }
  const NameRef& operator[](std::size_t i) const {
    return i < kInline ? inline_[i] : (*overflow_)[i - kInline];
  }
  const NameRef& back() const { return (*this)[size_ - 1]; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

 private:
  static constexpr std::size_t kInline = 48;

  NameRef inline_[kInline];
  // Made only for a list that outgrows the inline names, as the check of a text that needs
  // none should cost no more than reading it.
  std::unique_ptr<std::vector<NameRef>> overflow_;
  std::size_t size_ = 0;
};

}  // namespace wellformed
}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv

#endif  // TOLV_DATA_SRC_DOM_XML_WELLFORMED_NAMELIST_H
