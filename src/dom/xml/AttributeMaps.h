#ifndef TOLV_DATA_SRC_DOM_XML_ATTRIBUTEMAPS_H
#define TOLV_DATA_SRC_DOM_XML_ATTRIBUTEMAPS_H

#include <atomic>
#include <cstddef>
#include <cstdint>

#include <tolv/data/dom/xml/XmlNode.h>

class TiXmlElement;

namespace tolv {
namespace data {
namespace dom {
namespace xml {
namespace maps {

// What a node's map pointer holds: null while no map is made; one of the marks below; the
// shared empty map; a map of the node's own on the heap; or one made in the room beside the
// node, its address with the lowest bit set.
using Map = INode::AttributeMap;

/// The map of every node whose element has no attributes: shared, and never changed.
extern Map noAttributes;
/// Marks, never read: one thread makes the map on the heap; no map is made yet and there is
/// room for one beside the node; one thread makes the map in that room.
extern Map fillingMark;
extern Map roomMark;
extern Map fillingRoomMark;

/// The bytes a node made with room for its map takes: the node, and the room after it.
constexpr std::size_t kNodeWithRoomBytes = sizeof(XmlNode) + sizeof(Map);
static_assert(sizeof(XmlNode) % alignof(Map) == 0, "the room after a node is aligned for a map");

/// The room for the map beside `node`, one made in kNodeWithRoomBytes.
inline void* roomBeside(const XmlNode* node) {
  return const_cast<unsigned char*>(reinterpret_cast<const unsigned char*>(node)) + sizeof(XmlNode);
}

inline bool madeInRoom(const Map* map) { return (reinterpret_cast<std::uintptr_t>(map) & 1) != 0; }

/// Whether `map` is a made map, to read: not null and no mark.
inline bool isMade(const Map* map) {
  return map != nullptr && map != &fillingMark && map != &roomMark && map != &fillingRoomMark;
}

/// Whether `map` is a node's own, to change and to destroy: made and not the shared one.
inline bool isOwn(const Map* map) { return isMade(map) && map != &noAttributes; }

/// The map a made pointer stands for.
inline Map* inPlace(Map* map) {
  if (!madeInRoom(map)) return map;
  return reinterpret_cast<Map*>(reinterpret_cast<unsigned char*>(map) - 1);
}
inline const Map* inPlace(const Map* map) { return inPlace(const_cast<Map*>(map)); }

/// Adds `element`'s attributes to `map` (names already there keep their values).
void addAttributes(const TiXmlElement& element, Map* map);
/// The map of `element`'s attributes, on the heap: the shared empty one where it has none.
Map* mapOf(const TiXmlElement* element);
/// The same made in `room`, its pointer marked so.
Map* mapIn(void* room, const TiXmlElement* element);
/// A map of the node's own with `map`'s entries, or the shared empty one.
Map* copyOf(const Map& map);
/// Destroys a node's own map, or nothing for the others.
void release(Map* map);
/// Gives `target` the map of `source`, a copy about to go.
void take(std::atomic<Map*>* target, std::atomic<Map*>* source);

}  // namespace maps
}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv

#endif  // TOLV_DATA_SRC_DOM_XML_ATTRIBUTEMAPS_H
