#ifndef TOLV_DATA_SRC_DOM_XML_SLOTEFFECTS_H
#define TOLV_DATA_SRC_DOM_XML_SLOTEFFECTS_H

namespace tolv {
namespace data {
namespace dom {
namespace xml {

// What slots did to the tree build in progress, on the stack of the parse that runs it.
// reset() and the destructor mark it, so that the parse learns of them when the slot that
// called them returns.
struct SlotEffects {
  bool stopped = false;
  bool destroyed = false;
  // Whether a signal has had a slot at some node of this build: from then on it is fired
  // without asking first, as firing one that has since lost its slots calls nothing.
  bool nodeHeard = false;
  bool attributeHeard = false;

  bool endsBuild() const { return stopped || destroyed; }
};

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv

#endif  // TOLV_DATA_SRC_DOM_XML_SLOTEFFECTS_H
