#include <tolv/data/dom/ISerializer.h>

namespace tolv {
namespace data {
namespace dom {

// Out of line so that the signals are made and destroyed inside the library, whatever the
// client's compiler settings.
ISerializer::ISerializer() = default;
ISerializer::~ISerializer() = default;

boost::signals2::connection ISerializer::connectNodeParsed(const NodeParsedSignal::slot_type& slot,
                                                           boost::signals2::connect_position at) {
  return nodeParsed_.connect(slot, at);
}

boost::signals2::connection ISerializer::connectNodeParsed(int group,
                                                           const NodeParsedSignal::slot_type& slot,
                                                           boost::signals2::connect_position at) {
  return nodeParsed_.connect(group, slot, at);
}

boost::signals2::connection ISerializer::connectAttributeParsed(
    const AttributeParsedSignal::slot_type& slot, boost::signals2::connect_position at) {
  return attributeParsed_.connect(slot, at);
}

boost::signals2::connection ISerializer::connectAttributeParsed(
    int group, const AttributeParsedSignal::slot_type& slot, boost::signals2::connect_position at) {
  return attributeParsed_.connect(group, slot, at);
}

}  // namespace dom
}  // namespace data
}  // namespace tolv
