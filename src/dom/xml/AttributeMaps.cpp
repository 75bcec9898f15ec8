// The attribute maps of XmlNode: filled from TinyXML's element in one pass over its
// attributes, on the heap or in the room the tree build left beside a node.
#include "AttributeMaps.h"

#include <tinyxml.h>

#include <algorithm>
#include <memory>
#include <new>
#include <utility>

namespace tolv {
namespace data {
namespace dom {
namespace xml {
namespace maps {
namespace {

// Attributes of one element in name order, the first of equal names first. Most elements
// have a handful, which are sorted in place on the stack.
class SortedAttributes {
 public:
  // One pass over TinyXML's list, whose every step is a call into TinyXML: the first
  // attributes go on the stack, and only an element with more than fit there moves them all
  // to the heap.
  explicit SortedAttributes(const TiXmlElement& element) {
    std::size_t count = 0;
    for (const TiXmlAttribute* a = element.FirstAttribute(); a != nullptr; a = a->Next()) {
      if (count < kOnStack) {
        onStack_[count] = a;
      } else {
        if (count == kOnStack) heap_.assign(onStack_, onStack_ + kOnStack);
        heap_.push_back(a);
      }
      ++count;
    }
    begin_ = count > kOnStack ? heap_.data() : onStack_;
    end_ = begin_ + count;
    if (count > kOnStack) {
      std::stable_sort(begin_, end_, nameLess);
    } else {
      insertionSort();
    }
  }

  const TiXmlAttribute* const* begin() const { return begin_; }
  const TiXmlAttribute* const* end() const { return end_; }
  std::size_t size() const { return static_cast<std::size_t>(end_ - begin_); }

 private:
  static constexpr std::size_t kOnStack = 16;

  // Byte-wise, as std::string orders them. Names mostly differ in their first byte, which is
  // compared here without the call into memcmp; an empty name's first byte is its '\0'.
  static bool nameLess(const TiXmlAttribute* lhs, const TiXmlAttribute* rhs) {
    const std::string& left = lhs->NameTStr();
    const std::string& right = rhs->NameTStr();
    const auto leftFirst = static_cast<unsigned char>(left[0]);
    const auto rightFirst = static_cast<unsigned char>(right[0]);
    if (leftFirst != rightFirst) return leftFirst < rightFirst;
    return left < right;
  }

  // Stable as std::stable_sort, which would take a heap buffer for every element; an
  // attribute moves left only past names greater than its own.
  void insertionSort() {
    for (const TiXmlAttribute** next = begin_ + (begin_ != end_ ? 1 : 0); next < end_; ++next) {
      const TiXmlAttribute* const moving = *next;
      const TiXmlAttribute** at = next;
      for (; at != begin_ && nameLess(moving, at[-1]); --at) *at = at[-1];
      *at = moving;
    }
  }

  // Only the first size() entries are ever read: no need to clear the rest for every node.
  const TiXmlAttribute* onStack_[kOnStack];
  Vector<const TiXmlAttribute*> heap_;
  const TiXmlAttribute** begin_ = nullptr;
  const TiXmlAttribute** end_ = nullptr;
};

}  // namespace

Map noAttributes;
Map fillingMark;
Map roomMark;
Map fillingRoomMark;

// Same result as inserting the attributes one by one in document order, where the first
// value of a name stands, in O(n log n) rather than O(n^2): a stable sort keeps equal names
// in document order, the map appends names that arrive in order without a search, and it
// refuses each name after its first occurrence.
void addAttributes(const TiXmlElement& element, Map* map) {
  const SortedAttributes sorted(element);
  map->reserve(map->size() + sorted.size());
  for (const TiXmlAttribute* attribute : sorted) {
    map->try_emplace(attribute->NameTStr(), attribute->ValueStr());
  }
}

Map* mapOf(const TiXmlElement* element) {
  if (element == nullptr || element->FirstAttribute() == nullptr) return &noAttributes;
  std::unique_ptr<Map> map(new Map());
  addAttributes(*element, map.get());
  return map.release();
}

// A fill that fails destroys what it made, and leaves the room as it was.
Map* mapIn(void* room, const TiXmlElement* element) {
  if (element == nullptr || element->FirstAttribute() == nullptr) return &noAttributes;
  Map* const map = ::new (room) Map();
  try {
    addAttributes(*element, map);
  } catch (...) {
    map->~Map();
    throw;
  }
  // A map's address is a multiple of its alignment: the lowest bit is free to mark it.
  return reinterpret_cast<Map*>(reinterpret_cast<unsigned char*>(map) + 1);
}

Map* copyOf(const Map& map) { return map.empty() ? &noAttributes : new Map(map); }

void release(Map* map) {
  if (!isOwn(map)) return;
  if (madeInRoom(map)) {
    inPlace(map)->~Map();
  } else {
    delete map;
  }
}

// A reference to a map of the target's own may be held, as to a member's, so that map stays
// and takes the entries; a shared map, a mark or none is swapped for the copy's, which the
// copy then takes away. The copy's map is never in a room: a copy is not built by the tree
// build.
void take(std::atomic<Map*>* target, std::atomic<Map*>* source) {
  Map* const kept = target->load(std::memory_order_relaxed);
  Map* const taken = source->load(std::memory_order_relaxed);
  if (!isOwn(kept)) {
    target->store(taken, std::memory_order_release);
    // The copy has no room beside it for a map: it never takes the mark of one.
    source->store(kept != &roomMark ? kept : nullptr, std::memory_order_relaxed);
  } else if (isOwn(taken)) {
    *inPlace(kept) = std::move(*taken);
  } else {
    inPlace(kept)->clear();
  }
}

}  // namespace maps
}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv
