#ifndef TOLV_DATA_BASE_ASSOCVECTOR_H
#define TOLV_DATA_BASE_ASSOCVECTOR_H

#include <algorithm>
#include <cstddef>
#include <functional>
#include <tuple>
#include <utility>
#include <vector>

namespace tolv {

/**
 * Ordered map kept as one vector of pairs sorted by key, with unique keys.
 *
 * Lookups are binary searches that allocate nothing; an insert moves the entries after its
 * position. The first value inserted for a key stands: a later insert of the same key leaves
 * the map unchanged and reports false.
 */
template <class Key, class Value, class Compare = std::less<Key>>
class AssocVector {
 public:
  ///@{
  /// The member types of a standard associative container.
  using key_type = Key;
  using mapped_type = Value;
  using value_type = std::pair<Key, Value>;
  using key_compare = Compare;
  using size_type = std::size_t;
  using container_type = std::vector<value_type>;
  using iterator = typename container_type::iterator;
  using const_iterator = typename container_type::const_iterator;
  ///@}

  ///@{
  /// Makes an empty map, ordered by `compare`.
  AssocVector() = default;
  explicit AssocVector(const Compare& compare) : storage_(compare) {}
  ///@}

  ///@{
  /// The entries, in ascending key order.
  iterator begin() noexcept { return entries().begin(); }
  iterator end() noexcept { return entries().end(); }
  const_iterator begin() const noexcept { return entries().begin(); }
  const_iterator end() const noexcept { return entries().end(); }
  const_iterator cbegin() const noexcept { return entries().cbegin(); }
  const_iterator cend() const noexcept { return entries().cend(); }
  ///@}

  /// The number of entries.
  size_type size() const noexcept { return entries().size(); }
  /// True when the map holds no entry.
  bool empty() const noexcept { return entries().empty(); }
  /// Removes every entry.
  void clear() noexcept { entries().clear(); }
  /// Makes room for `count` entries, so that filling the map reallocates at most once.
  void reserve(size_type count) { entries().reserve(count); }

  ///@{
  /// First entry whose key is not less than `key`, or end().
  iterator lower_bound(const Key& key) {
    return std::lower_bound(entries().begin(), entries().end(), key, keyLess());
  }
  const_iterator lower_bound(const Key& key) const {
    return std::lower_bound(entries().begin(), entries().end(), key, keyLess());
  }
  ///@}

  ///@{
  /// The entry with a key equal to `key`, or end().
  iterator find(const Key& key) {
    iterator at = lower_bound(key);
    return isMatch(at, key) ? at : entries().end();
  }
  const_iterator find(const Key& key) const {
    const_iterator at = lower_bound(key);
    return isMatch(at, key) ? at : entries().end();
  }
  ///@}

  ///@{
  /// Inserts `entry` unless its key is present; returns its position and whether it was added.
  std::pair<iterator, bool> insert(const value_type& entry) { return emplaceEntry(entry); }
  std::pair<iterator, bool> insert(value_type&& entry) { return emplaceEntry(std::move(entry)); }
  ///@}

  /**
   * Inserts an entry of `key` and a value made from `args` unless `key` is present, as
   * insert() does, but makes the value in its place, and only when it is inserted.
   */
  template <class... Args>
  std::pair<iterator, bool> try_emplace(const Key& key, Args&&... args) {
    // In ascending order, the usual case, the entry is appended without a search.
    if (entries().empty() || compare()(entries().back().first, key)) {
      entries().emplace_back(std::piecewise_construct, std::forward_as_tuple(key),
                             std::forward_as_tuple(std::forward<Args>(args)...));
      return {entries().end() - 1, true};
    }
    iterator at = lower_bound(key);
    if (!compare()(key, at->first)) return {at, false};
    return {entries().emplace(at, std::piecewise_construct, std::forward_as_tuple(key),
                              std::forward_as_tuple(std::forward<Args>(args)...)),
            true};
  }

  ///@{
  /// Maps are equal when they hold equal entries in the same order.
  friend bool operator==(const AssocVector& lhs, const AssocVector& rhs) {
    return lhs.entries() == rhs.entries();
  }
  friend bool operator!=(const AssocVector& lhs, const AssocVector& rhs) { return !(lhs == rhs); }
  ///@}

 private:
  struct KeyLess {
    Compare compare;
    bool operator()(const value_type& entry, const Key& key) const {
      return compare(entry.first, key);
    }
  };

  KeyLess keyLess() const { return KeyLess{compare()}; }

  template <class It>
  bool isMatch(It at, const Key& key) const {
    return at != entries().end() && !compare()(key, at->first);
  }

  template <class Entry>
  std::pair<iterator, bool> emplaceEntry(Entry&& entry) {
    // Entries that arrive in ascending order, the usual case when a map is filled from
    // sorted input, are appended without a search.
    if (entries().empty() || compare()(entries().back().first, entry.first)) {
      entries().push_back(std::forward<Entry>(entry));
      return {entries().end() - 1, true};
    }
    iterator at = lower_bound(entry.first);
    if (compare()(entry.first, at->first)) {
      return {entries().insert(at, std::forward<Entry>(entry)), true};
    }
    return {at, false};
  }

  // The order lives in the base of the storage, so that an empty one (std::less) adds
  // nothing to the size of every map.
  struct Storage : Compare {
    Storage() = default;
    explicit Storage(const Compare& compare) : Compare(compare) {}
    container_type entries;
  };

  container_type& entries() noexcept { return storage_.entries; }
  const container_type& entries() const noexcept { return storage_.entries; }
  const Compare& compare() const noexcept { return storage_; }

  Storage storage_;
};

}  // namespace tolv

#endif  // TOLV_DATA_BASE_ASSOCVECTOR_H
