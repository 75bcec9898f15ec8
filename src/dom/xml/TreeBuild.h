#ifndef TOLV_DATA_SRC_DOM_XML_TREEBUILD_H
#define TOLV_DATA_SRC_DOM_XML_TREEBUILD_H

#include <tolv/base/SharedPtr.h>
#include <tolv/data/Export.h>
#include <tolv/data/dom/xml/XmlNode.h>
#include <tolv/data/dom/xml/XmlSerializer.h>

#include "SlotEffects.h"

class TiXmlDocument;
class TiXmlElement;

namespace tolv {
namespace data {
namespace dom {
namespace xml {

// The last step of a load: a node for every element of the TinyXML document the serializer
// holds, below its document node, and the notifications of each. Slots may stop the build,
// by reset(), or destroy the serializer; the build learns of either when the slot returns,
// through the effects the serializer marks.
class TOLV_DATA_NO_EXPORT XmlSerializer::TreeBuild {
 public:
  // Builds the tree; false when a slot ended the build, the report then saying kStopped
  // where the serializer is still there.
  static bool run(XmlSerializer& serializer);

  // reset() from a slot: no further notification fires and no further node is built.
  void stop() { effects_.stopped = true; }
  // The serializer is going: the build touches nothing of it once the slot returns.
  void outlive() { effects_.destroyed = true; }

 private:
  explicit TreeBuild(XmlSerializer& serializer) : serializer_(serializer) {}

  bool parseNode(const SharedPtr<XmlNode>& root, const SharedPtr<TiXmlDocument>& document);
  bool notify(const SharedPtr<XmlNode>& node, const TiXmlElement& element);

  XmlSerializer& serializer_;
  SlotEffects effects_;
};

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv

#endif  // TOLV_DATA_SRC_DOM_XML_TREEBUILD_H
