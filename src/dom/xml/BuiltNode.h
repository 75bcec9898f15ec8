#ifndef TOLV_DATA_SRC_DOM_XML_BUILTNODE_H
#define TOLV_DATA_SRC_DOM_XML_BUILTNODE_H

#include <utility>

#include "base/SharedPtr.h"
#include "data/dom/xml/XmlNode.h"

namespace tolv {
namespace data {
namespace dom {
namespace xml {

/**
 * The nodes XmlSerializer builds, with one allocation for the node and its control block;
 * XmlNode's element constructor is protected, and this is how the serializer reaches it. It
 * overrides nothing, so XmlNode knows a node of this type answers getName() as it does.
 */
class BuiltNode final : public XmlNode {
 public:
  BuiltNode(TiXmlElement* element, SharedPtr<TiXmlDocument> document)
      : XmlNode(element, std::move(document)) {}
};

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv

#endif  // TOLV_DATA_SRC_DOM_XML_BUILTNODE_H
