#ifndef TOLV_DATA_TESTS_DOM_XML_NOTIFICATIONRECORDER_H
#define TOLV_DATA_TESTS_DOM_XML_NOTIFICATIONRECORDER_H

#include <string>
#include <vector>

#include <tolv/data/dom/xml/XmlSerializer.h>

namespace tolv {
namespace data {
namespace dom {
namespace test {

/// Records the notifications of a serializer as "node:NAME" and "attr:NAME", in the order
/// they fire.
class NotificationRecorder {
 public:
  explicit NotificationRecorder(xml::XmlSerializer& serializer) {
    serializer.connectNodeParsed(
        [this](const NodePtr& node) { events.push_back("node:" + node->getName()); });
    serializer.connectAttributeParsed(
        [this](const std::string& name) { events.push_back("attr:" + name); });
  }
  std::vector<std::string> events;
};

}  // namespace test
}  // namespace dom
}  // namespace data
}  // namespace tolv

#endif  // TOLV_DATA_TESTS_DOM_XML_NOTIFICATIONRECORDER_H
