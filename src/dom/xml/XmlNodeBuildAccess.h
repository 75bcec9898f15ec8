#ifndef TOLV_DATA_SRC_DOM_XML_XMLNODEBUILDACCESS_H
#define TOLV_DATA_SRC_DOM_XML_XMLNODEBUILDACCESS_H

#include <atomic>

#include <tolv/data/Export.h>
#include <tolv/data/dom/xml/XmlNode.h>

namespace tolv {
namespace data {
namespace dom {
namespace xml {

// What the tree build does to the nodes it makes, past their public calls: it fills the list
// of children in place, reserved to its size, where addNode() would check every child; it
// reads the element a node stands for before a slot can make the node stand for another; and
// it marks the map of a node made with room beside it for one.
class TOLV_DATA_NO_EXPORT XmlNode::BuildAccess {
 public:
  static NodeList& children(XmlNode& node) { return node.children_; }
  static TiXmlElement* element(const XmlNode& node) { return node.getXmlElem(); }
  static std::atomic<AttributeMap*>& attributes(XmlNode& node) { return node.attributes_; }
};

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv

#endif  // TOLV_DATA_SRC_DOM_XML_XMLNODEBUILDACCESS_H
