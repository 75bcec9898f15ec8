#ifndef TOLV_DATA_SRC_DOM_XML_NODEROOMS_H
#define TOLV_DATA_SRC_DOM_XML_NODEROOMS_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <utility>

#include <tolv/data/dom/xml/XmlNode.h>

#if defined(__SANITIZE_ADDRESS__)
#define TOLV_DATA_ROOMS_POISON 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TOLV_DATA_ROOMS_POISON 1
#endif
#endif
#ifdef TOLV_DATA_ROOMS_POISON
#include <sanitizer/asan_interface.h>
#endif

namespace tolv {
namespace data {
namespace dom {
namespace xml {

/**
 * One heap block that the nodes of a tree build, each with its control block, are cut from
 * one after another: a bump of a pointer where a heap block of their own would cost an
 * allocation and, at the release, a free. The block goes back to the heap when the last node
 * cut from it is gone and the build has moved on, whichever comes last; a node a client keeps
 * keeps its block, as it keeps its whole document.
 *
 * Only the build cuts from a room, on its own thread; nodes may be released on any thread.
 * The count of shares starts at a number no room reaches, so that cutting a node needs no
 * atomic operation: the build gives back the shares it did not use when it leaves the room.
 */
class alignas(std::max_align_t) NodeRoom {
 public:
  /// A room of `bytes` for nodes.
  static NodeRoom* make(std::size_t bytes) {
    void* const block = ::operator new(sizeof(NodeRoom) + bytes);
    return ::new (block) NodeRoom(bytes);
  }

  /// Room for `bytes` aligned to `align`, or null when the room has no more. A share is counted for
  /// the block, whether or not it was cut from the room (its caller then takes one elsewhere),
  /// unless `shared` says that a block counted before covers it, one that is given back after this
  /// one is gone.
  void* take(std::size_t bytes, std::size_t align, bool shared) {
    if (!shared) ++taken_;
    const std::size_t misalignment = reinterpret_cast<std::uintptr_t>(next_) % align;
    const std::size_t padding = misalignment != 0 ? align - misalignment : 0;
    if (padding + bytes > static_cast<std::size_t>(end_ - next_)) return nullptr;
    unsigned char* const at = next_ + padding;
    next_ = at + bytes;
    return at;
  }

  /// Whether `block` was cut from this room.
  bool holds(const void* block) const {
    const auto at = reinterpret_cast<std::uintptr_t>(block);
    return at >= reinterpret_cast<std::uintptr_t>(begin()) &&
           at < reinterpret_cast<std::uintptr_t>(end_);
  }

  /// A block cut from the room, or taken elsewhere in its stead, is gone.
  void give(void* block, std::size_t bytes) {
#ifdef TOLV_DATA_ROOMS_POISON
    if (holds(block)) ASAN_POISON_MEMORY_REGION(block, bytes);
#else
    static_cast<void>(block);
    static_cast<void>(bytes);
#endif
    release(1);
  }

  /// The build leaves the room: it gives back the shares no block took.
  void leave() { release(kUnreached - taken_); }

 private:
  // More shares than any room hands out, as every block takes at least a byte.
  static constexpr std::size_t kUnreached = std::numeric_limits<std::size_t>::max() / 2;

  explicit NodeRoom(std::size_t bytes) : next_(begin()), end_(begin() + bytes) {}

  unsigned char* begin() { return reinterpret_cast<unsigned char*>(this + 1); }
  const unsigned char* begin() const { return reinterpret_cast<const unsigned char*>(this + 1); }

  void release(std::size_t shares) {
    if (shares_.fetch_sub(shares, std::memory_order_acq_rel) == shares) {
      this->~NodeRoom();
      ::operator delete(this);
    }
  }

  std::atomic<std::size_t> shares_{kUnreached};
  // Touched by the build alone.
  std::size_t taken_ = 0;
  unsigned char* next_;
  unsigned char* const end_;
};

static_assert(sizeof(NodeRoom) % alignof(std::max_align_t) == 0,
              "the room's blocks start aligned after it");

/// The allocator of the nodes' shared handles: blocks from a room, or from the heap when the
/// room is full.
template <class T>
class NodeAllocator {
 public:
  using value_type = T;

  explicit NodeAllocator(NodeRoom* room) noexcept : room_(room) {}
  template <class U>
  NodeAllocator(const NodeAllocator<U>& other) noexcept : room_(other.room()) {}

  T* allocate(std::size_t count) {
    void* const block = room_->take(count * sizeof(T), alignof(T), false);
    return static_cast<T*>(block != nullptr ? block : ::operator new(count * sizeof(T)));
  }
  void deallocate(T* block, std::size_t count) noexcept {
    const bool fromRoom = room_->holds(block);
    room_->give(block, count * sizeof(T));
    if (!fromRoom) ::operator delete(block);
  }

  NodeRoom* room() const noexcept { return room_; }

  template <class U>
  bool operator==(const NodeAllocator<U>& other) const noexcept {
    return room_ == other.room();
  }
  template <class U>
  bool operator!=(const NodeAllocator<U>& other) const noexcept {
    return room_ != other.room();
  }

 private:
  NodeRoom* room_;
};

/// Destroys a node made in a room, whose storage goes back with the room.
struct DestroyInPlace {
  void operator()(XmlNode* node) const noexcept {
    node->~XmlNode();
#ifdef TOLV_DATA_ROOMS_POISON
    ASAN_POISON_MEMORY_REGION(node, sizeof(XmlNode));
#endif
  }
};

/**
 * The rooms of one tree build: the first small, for the many small documents, each next one
 * twice as large up to a size that a large tree fills many times over.
 */
class NodeRooms {
 public:
  NodeRooms() = default;
  NodeRooms(const NodeRooms&) = delete;
  NodeRooms& operator=(const NodeRooms&) = delete;
  ~NodeRooms() {
    if (room_ != nullptr) room_->leave();
  }

  /**
   * A node the serializer builds in `bytes` (sizeof(XmlNode), or more with room for what goes
   * with the node), and after it its control block, in the current room. The node is made in
   * place, and its control block's share of the room covers it too: a node is always gone
   * before its control block. A node and its control block take as many bytes as the one heap
   * block of a node made on its own, and a room holds nothing else.
   */
  template <class... Args>
  SharedPtr<XmlNode> make(std::size_t bytes, Args&&... args) {
    void* place = room_ != nullptr ? room_->take(bytes, alignof(XmlNode), true) : nullptr;
    if (place == nullptr) {
      renew();
      place = room_->take(bytes, alignof(XmlNode), true);
    }
    XmlNode* const node = ::new (place) XmlNode(std::forward<Args>(args)...);
    return SharedPtr<XmlNode>(node, DestroyInPlace(), NodeAllocator<XmlNode>(room_));
  }

 private:
  static constexpr std::size_t kFirstBytes = 1024 - sizeof(NodeRoom) - 32;
  static constexpr std::size_t kLargestBytes = std::size_t{64} * 1024;

  void renew() {
    NodeRoom* const next = NodeRoom::make(bytes_);
    if (room_ != nullptr) room_->leave();
    room_ = next;
    if (bytes_ < kLargestBytes) bytes_ *= 2;
  }

  NodeRoom* room_ = nullptr;
  std::size_t bytes_ = kFirstBytes;
};

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv

#endif  // TOLV_DATA_SRC_DOM_XML_NODEROOMS_H
