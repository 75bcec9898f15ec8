#include "TreeBuild.h"

#include <tinyxml.h>

#include <array>
#include <iterator>
#include <memory_resource>
#include <utility>
#include <vector>

#include "AttributeMaps.h"
#include "LoadReporting.h"
#include "NodeRooms.h"
#include "XmlNodeBuildAccess.h"

namespace tolv {
namespace data {
namespace dom {
namespace xml {
namespace {

// Levels of unfinished nodes the tree build keeps on the call stack, sparing most loads an
// allocation; a document nested deeper takes blocks from the heap for the rest.
constexpr std::size_t kUsualDepth = 16;
// Finished nodes waiting for their parent to finish that the tree build keeps on the call
// stack: the children of a few levels.
constexpr std::size_t kUsualWaiting = 64;

// A slot may destroy the serializer, and with it the signal that is firing, which
// Boost.Signals2 still uses after the slot returns. A share of the signal's state, taken
// through its protected lock_pimpl() as Boost's own weak signals do, keeps that alive.
template <class Signal>
boost::shared_ptr<void> shareState(const Signal& signal) {
  struct Access : Signal {
    static boost::shared_ptr<void> of(const Signal& s) { return (s.*&Access::lock_pimpl)(); }
  };
  return Access::of(signal);
}

// The first element among `node` and the siblings after it, or null. TinyXML's
// FirstChildElement() and NextSiblingElement() are calls into TinyXML for every node they
// pass; the accessors used here are inline.
TiXmlElement* elementFrom(TiXmlNode* node) {
  while (node != nullptr && node->Type() != TiXmlNode::TINYXML_ELEMENT) {
    node = node->NextSibling();
  }
  return static_cast<TiXmlElement*>(node);
}

TiXmlElement* nextSiblingElement(TiXmlElement& element) {
  return elementFrom(element.NextSibling());
}

}  // namespace

// Runs the tree build, during which slots may stop the parse or destroy the serializer; once
// they have, nothing of the serializer is touched but what reset() left for a stop.
bool XmlSerializer::TreeBuild::run(XmlSerializer& serializer) {
  TreeBuild build(serializer);
  SlotEffects& effects = build.effects_;
  serializer.treeBuild_ = &build;
  const struct Finish {
    XmlSerializer& serializer;
    const SlotEffects& effects;
    ~Finish() {
      if (!effects.destroyed) serializer.treeBuild_ = nullptr;
    }
  } finish{serializer, effects};
  // Only a slot can connect one while the tree is built: the build runs none of the client's
  // code but slots, and a serializer is used by one thread at a time. So when neither signal
  // has a slot now, none will fire in this build, and it runs as with notifications off.
  if (serializer.emitSignals_ && serializer.nodeParsed_.empty() &&
      serializer.attributeParsed_.empty()) {
    serializer.emitSignals_ = false;
  }
  boost::shared_ptr<void> nodeSignal;
  boost::shared_ptr<void> attributeSignal;
  if (serializer.emitSignals_) {
    nodeSignal = shareState(serializer.nodeParsed_);
    attributeSignal = shareState(serializer.attributeParsed_);
  }
  const SharedPtr<TiXmlDocument> document = serializer.document_;
  if (build.parseNode(serializer.documentNode_, document)) return true;
  if (effects.destroyed) return false;
  serializer.report_ = makeReport(LoadStatus::kStopped, "stopped by reset() from a slot");
  return false;
}

// Builds the tree below `root` depth first, firing each node's notifications when it is made;
// false when a slot ended the build. It keeps its own stack of unfinished nodes rather than
// recursing, so the build needs the same small stack at any depth. A node joins its parent
// once its whole subtree is built; if a slot throws or ends the build, the unfinished nodes
// are dropped and only finished subtrees stay attached. Nodes take their share of the
// document from `document`, which stays even when a slot resets or destroys the serializer.
//
// TinyXML keeps no count of an element's child elements, and counting them first, to give
// each child list its exact size, walks every sibling list twice, the first time in jumps
// over whole subtrees that find TinyXML's nodes out of the cache. So while no slot can see
// the tree, finished nodes wait on one shared stack, and a node that finishes takes the run
// of them that are its children into a list of exactly their number. The root's list is
// reserved up front, as the serializer hands the root out while it is built. Once a slot
// has run, it may hold a node and add to it: from then on every node counts its children
// when it is made and each finished node goes right into its parent's list, so that children
// added by slots stand among the built ones in the order they came.
bool XmlSerializer::TreeBuild::parseNode(const SharedPtr<XmlNode>& root,
                                         const SharedPtr<TiXmlDocument>& document) {
  using Access = XmlNode::BuildAccess;
  SlotEffects& effects = effects_;
  // Where a node's finished children wait: on the shared stack from `firstWaiting` on, or in
  // its own list when `firstWaiting` is kOwnList.
  constexpr std::size_t kOwnList = static_cast<std::size_t>(-1);
  struct Unfinished {
    SharedPtr<XmlNode> node;
    // The next of its TinyXML children to look at, of any type: a sibling is looked at only
    // once the build comes back to it, right after the nodes TinyXML made before it.
    TiXmlNode* next;
    std::size_t firstWaiting;
  };
  // The usual levels and waiting nodes take room on the call stack; more, blocks that go with
  // the build.
  constexpr std::size_t kUsualBytes =
      kUsualDepth * sizeof(Unfinished) + kUsualWaiting * sizeof(NodePtr);
  alignas(Unfinished) std::array<unsigned char, kUsualBytes> usualRoom;
  std::pmr::monotonic_buffer_resource room(usualRoom.data(), usualRoom.size());
  std::pmr::vector<Unfinished> unfinished(&room);
  unfinished.reserve(kUsualDepth);
  std::pmr::vector<NodePtr> waiting(&room);
  waiting.reserve(kUsualWaiting);
  // Every node takes its children into its own list, once a slot has run.
  bool ownListsOnly = false;
  NodeRooms rooms;
  // A node whose element has attributes gets room beside it for the map it makes when it is
  // first read, which then needs no heap block of its own.
  const auto makeNode = [](NodeRooms* from, TiXmlElement* element,
                           const SharedPtr<TiXmlDocument>& owner) {
    const bool withRoom = element->FirstAttribute() != nullptr;
    SharedPtr<XmlNode> node = from->make(withRoom ? maps::kNodeWithRoomBytes : sizeof(XmlNode),
                                         element, owner, XmlNode::SerializerKey());
    if (withRoom) Access::attributes(*node).store(&maps::roomMark, std::memory_order_relaxed);
    return node;
  };
  // Reserves the list of a node made now to its count of child elements, with room for those
  // a slot added while it was notified.
  const auto reserveChildren = [](XmlNode& node, TiXmlNode* from, std::size_t more) {
    std::size_t count = more;
    for (TiXmlElement* e = elementFrom(from); e != nullptr; e = nextSiblingElement(*e)) ++count;
    INode::NodeList& children = Access::children(node);
    if (count != 0) children.reserve(children.size() + count);
  };
  // The first slot has run: every unfinished node takes its waiting children, reserved for
  // all it will have (the one being built counted too), and from now on fills its own. Their
  // lists are still empty: that slot could reach no unfinished node but the root, which has
  // filled its own from the start, and the node it was notified of, not yet on the stack.
  const auto switchToOwnLists = [&]() {
    ownListsOnly = true;
    for (std::size_t level = unfinished.size(); level-- > 0;) {
      Unfinished& node = unfinished[level];
      if (node.firstWaiting == kOwnList) continue;
      const auto first = waiting.begin() + static_cast<std::ptrdiff_t>(node.firstWaiting);
      const auto count = static_cast<std::size_t>(waiting.end() - first);
      reserveChildren(*node.node, node.next, count + 1);
      INode::NodeList& children = Access::children(*node.node);
      children.insert(children.end(), std::make_move_iterator(first),
                      std::make_move_iterator(waiting.end()));
      waiting.erase(first, waiting.end());
      node.firstWaiting = kOwnList;
    }
  };
  // A finished node joins its parent's list, or waits for the parent to finish.
  const auto attach = [&unfinished, &waiting](SharedPtr<XmlNode> finished) {
    Unfinished& parent = unfinished.back();
    // Right into the list reserved for it: addNode()'s checks cannot fail here.
    if (parent.firstWaiting == kOwnList) {
      Access::children(*parent.node).push_back(std::move(finished));
    } else {
      waiting.push_back(std::move(finished));
    }
  };
  // Notifies a node that has just been made and puts it on the stack, or, without child
  // elements, attaches it at once. The element is taken before a slot can make the node
  // stand for another one.
  const auto start = [&](SharedPtr<XmlNode> made, bool reserved) {
    TiXmlElement* const element = Access::element(*made);
    if (serializer_.emitSignals_) {
      if (!notify(made, *element)) return false;
      if (!ownListsOnly && (effects.nodeHeard || effects.attributeHeard)) switchToOwnLists();
    }
    TiXmlElement* const firstChild = elementFrom(element->FirstChild());
    if (firstChild == nullptr && !unfinished.empty()) {
      attach(std::move(made));
      return true;
    }
    const bool reserve = ownListsOnly || reserved;
    if (reserve) reserveChildren(*made, firstChild, 0);
    unfinished.push_back({std::move(made), firstChild, reserve ? kOwnList : waiting.size()});
    return true;
  };
  if (!start(root, true)) return false;
  while (!unfinished.empty()) {
    Unfinished& top = unfinished.back();
    TiXmlElement* const element = elementFrom(top.next);
    if (element == nullptr) {
      SharedPtr<XmlNode> finished = std::move(top.node);
      const std::size_t firstWaiting = top.firstWaiting;
      unfinished.pop_back();
      if (firstWaiting != kOwnList) {
        const auto first = waiting.begin() + static_cast<std::ptrdiff_t>(firstWaiting);
        // Its list is empty, no slot having run: assign() allocates it to exactly their number.
        Access::children(*finished).assign(std::make_move_iterator(first),
                                           std::make_move_iterator(waiting.end()));
        waiting.erase(first, waiting.end());
      }
      if (unfinished.empty()) break;
      attach(std::move(finished));
      continue;
    }
    top.next = element->NextSibling();
    if (!start(makeNode(&rooms, element, document), false)) return false;
  }
  return true;
}

// Fires the notifications of one node, for a build with notifications on; false when a slot
// ended the build. The attributes notified are those the element had when its node was made:
// a slot may add more.
bool XmlSerializer::TreeBuild::notify(const SharedPtr<XmlNode>& node, const TiXmlElement& element) {
  XmlSerializer& serializer = serializer_;
  SlotEffects& effects = effects_;
  std::size_t attributes = 0;
  for (const TiXmlAttribute* a = element.FirstAttribute(); a != nullptr; a = a->Next()) {
    ++attributes;
  }
  // A signal that has never had a slot in this build is not fired; it is looked at for every
  // node, since a slot may connect one while the tree is built, and the attribute signal
  // after the node's own notification, whose slots may connect it. Asking Boost.Signals2
  // whether a signal is empty costs about as much as firing it, so a signal once heard is
  // fired without asking: should its slots have gone since, firing it calls nothing, as not
  // firing it would.
  if (!effects.nodeHeard) effects.nodeHeard = !serializer.nodeParsed_.empty();
  if (effects.nodeHeard) {
    serializer.nodeParsed_(node);
    if (effects.endsBuild()) return false;
  }
  if (attributes == 0) return true;
  if (!effects.attributeHeard) effects.attributeHeard = !serializer.attributeParsed_.empty();
  if (!effects.attributeHeard) return true;
  const TiXmlAttribute* attribute = element.FirstAttribute();
  for (; attributes > 0; --attributes) {
    serializer.attributeParsed_(attribute->NameTStr());
    if (effects.endsBuild()) return false;
    attribute = attribute->Next();
  }
  return true;
}

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv
