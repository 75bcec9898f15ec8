#include <tolv/data/dom/xml/XmlNode.h>

#include "AttributeMaps.h"

#include <tinyxml.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <new>
#include <thread>
#include <typeinfo>
#include <utility>

namespace tolv {
namespace data {
namespace dom {
namespace xml {
namespace {

using maps::copyOf;
using maps::mapOf;

// The node as an XmlNode when its getName() is XmlNode's own: a node the serializer built or
// a plain copy, both of the type XmlNode itself. A subclass may answer getName() its own way;
// it gets null.
const XmlNode* withOwnName(const INode& node) {
  if (typeid(node) != typeid(XmlNode)) return nullptr;
  return static_cast<const XmlNode*>(&node);
}

// What getName() == name answers for a node over `element`, without copying the name.
bool elementHasName(const TiXmlElement* element, const std::string& name) {
  return element != nullptr ? element->ValueStr() == name : name.empty();
}

// Handles to children waiting for their release on this thread, while a node's destructor
// drains them; null when no release runs.
thread_local XmlNode::NodeList* pendingRelease = nullptr;

// Moves the handles of `children` to the end of `pending`, which grows as push_back() would
// grow it. Where it cannot grow, the children are released here and now, one stack frame
// deeper: a destructor must not throw, and a release under memory pressure still ends.
void handOver(XmlNode::NodeList* children, XmlNode::NodeList* pending) {
  const std::size_t needed = pending->size() + children->size();
  if (needed > pending->capacity()) {
    try {
      pending->reserve(std::max(needed, 2 * pending->capacity()));
    } catch (const std::bad_alloc&) {
      children->clear();
      return;
    }
  }
  std::move(children->begin(), children->end(), std::back_inserter(*pending));
  children->clear();
}

}  // namespace

// A handle that points at the element without owning anything: the aliasing form with an
// empty owner. A subclass may change its element as it likes, so its map is made at once.
XmlNode::XmlNode(TiXmlElement* element)
    : element_(SharedPtr<void>(), element), attributes_(mapOf(element)) {}

// The element handle shares the document's count, so the document lives as long as the node.
XmlNode::XmlNode(TiXmlElement* element, SharedPtr<TiXmlDocument> document)
    : element_(std::move(document), element), attributes_(mapOf(element)) {}

// Only this node reaches the element, and every call that could change its attributes or
// hand them to another node makes the map first, so the map can wait for its first use.
XmlNode::XmlNode(TiXmlElement* element, SharedPtr<TiXmlDocument> document, SerializerKey /*key*/)
    : element_(std::move(document), element), attributes_(nullptr) {}

// The copy shares the element, whose attributes either node may change from now on: the map
// is made from them before that can happen, and the copy takes its own copy of it.
XmlNode::XmlNode(const XmlNode& other)
    : INode(other),
      element_(other.element_),
      children_(other.children_),
      attributes_(copyOf(other.filledAttributes())) {}

// Copies first and then takes the copy over: `other` may be kept alive only by this node (one
// of its own children, say), and releasing the old children must not come before reading it.
XmlNode& XmlNode::operator=(const XmlNode& other) {
  XmlNode copy(other);
  element_.swap(copy.element_);
  children_.swap(copy.children_);
  maps::take(&attributes_, &copy.attributes_);
  return *this;
}

// Releasing a child that no one else holds would release its children in turn, one stack
// frame per level. Instead a destructor that runs inside another node's release only hands
// its children's handles to the outermost one, which releases them one at a time, so the
// stack stays flat however deep the tree is. A destructor runs only once no handle and no
// weak lock can reach its node, and it touches no handle's count but by releasing it: a
// weak lock on another thread gets a whole child or none. Only the outermost destructor on
// a thread drains, so a release on one thread never takes over handles of another's.
XmlNode::~XmlNode() {
  maps::release(attributes_.load(std::memory_order_acquire));
  // Most nodes have no children to hand over or to release.
  if (children_.empty()) return;
  if (pendingRelease != nullptr) {
    handOver(&children_, pendingRelease);
    return;
  }
  NodeList pending;
  pending.swap(children_);
  pendingRelease = &pending;
  while (!pending.empty()) {
    NodePtr child = std::move(pending.back());
    pending.pop_back();
    child.reset();
  }
  pendingRelease = nullptr;
}

// Only a subclass calls it, whose node made its map at once: the map is there to add to, or
// the shared empty one, which it leaves for one of its own.
void XmlNode::parse(TiXmlElement* element) {
  if (element == nullptr || element->FirstAttribute() == nullptr) return;
  filledAttributes();
  AttributeMap* const current = attributes_.load(std::memory_order_relaxed);
  if (maps::isOwn(current)) {
    maps::addAttributes(*element, maps::inPlace(current));
  } else {
    attributes_.store(mapOf(element), std::memory_order_release);
  }
}

const INode::AttributeMap& XmlNode::filledAttributes() const {
  const AttributeMap* const map = attributes_.load(std::memory_order_acquire);
  return maps::isMade(map) ? *maps::inPlace(map) : fillAttributes();
}

// A fill that fails leaves the node without a map, for the next call to try again, as a
// standard container is left as it was when an allocation fails. A node the tree build made
// with room for its map beside it makes the map there, sparing a heap block.
const INode::AttributeMap& XmlNode::fillAttributes() const {
  const AttributeMap* const filled = claimFill();
  if (filled != nullptr) return *filled;
  const bool inRoom = attributes_.load(std::memory_order_relaxed) == &maps::fillingRoomMark;
  AttributeMap* made = nullptr;
  try {
    made = inRoom ? maps::mapIn(maps::roomBeside(this), element_.get()) : mapOf(element_.get());
  } catch (...) {
    attributes_.store(inRoom ? &maps::roomMark : nullptr, std::memory_order_release);
    throw;
  }
  attributes_.store(made, std::memory_order_release);
  return *maps::inPlace(made);
}

// Null when this thread is to make the map; else the map, once made by another thread. A fill
// takes a few hundred instructions, so a thread that finds one running yields until it ends;
// should it fail, a waiting thread takes the fill over.
const INode::AttributeMap* XmlNode::claimFill() const {
  AttributeMap* map = attributes_.load(std::memory_order_acquire);
  for (;;) {
    if (map == &maps::fillingMark || map == &maps::fillingRoomMark) {
      std::this_thread::yield();
      map = attributes_.load(std::memory_order_acquire);
    } else if (maps::isMade(map)) {
      return maps::inPlace(map);
    } else if (attributes_.compare_exchange_weak(
                   map, map == &maps::roomMark ? &maps::fillingRoomMark : &maps::fillingMark,
                   std::memory_order_acquire)) {
      return nullptr;
    }
  }
}

TiXmlElement* XmlNode::getXmlElem() const { return element_.get(); }

// A node among its own children would keep itself alive for ever; longer cycles cost a walk
// of the subtree to find, which addNode() does not make.
void XmlNode::addNode(NodePtr node) {
  if (node && node.get() != this) children_.push_back(std::move(node));
}

// A child whose getName() is XmlNode's is compared where its element keeps the name, as
// getName() would copy it first; any other child is asked.
NodePtr XmlNode::getNodeByName(const std::string& name) const {
  for (const NodePtr& child : children_) {
    const XmlNode* const xmlChild = withOwnName(*child);
    const bool match = xmlChild != nullptr ? elementHasName(xmlChild->element_.get(), name)
                                           : child->getName() == name;
    if (match) return child;
  }
  return NodePtr();
}

NodePtr XmlNode::getNodeById(const std::string& /*id*/) const { return NodePtr(); }

const INode::NodeList& XmlNode::getNodes() const { return children_; }

std::string XmlNode::getName() const {
  return element_ != nullptr ? element_->ValueStr() : std::string();
}

void XmlNode::setName(const std::string& name) {
  if (element_ != nullptr) element_->SetValue(name.c_str());
}

const INode::AttributeMap& XmlNode::getAttributes() const { return filledAttributes(); }

// Values are read as whole std::strings, here and when the map is filled, so that both
// agree on a value holding a NUL byte (written as &#0;).
INode::ValueType XmlNode::getAttributeValue(const std::string& name) const {
  if (element_ == nullptr) return NullType();
  const std::string* value = element_->Attribute(name);
  return value != nullptr ? *value : std::string();
}

// TinyXML adds an attribute under the empty name before it names it, and asserts that no
// attribute of the empty name exists yet: one nameless attribute would make every later
// addition abort the process. The map is made before the element changes, so that it keeps
// the attributes as they were.
void XmlNode::setAttributeValue(const std::string& name, const ValueType& value) {
  if (element_ == nullptr || name.empty() || value.which() != kTextIndex) return;
  filledAttributes();
  element_->SetAttribute(name, boost::get<std::string>(value));
}

std::string XmlNode::getText() const {
  std::string text;
  if (element_ == nullptr) return text;
  for (const TiXmlNode* child = element_->FirstChild(); child != nullptr;
       child = child->NextSibling()) {
    const TiXmlText* const piece = child->ToText();
    if (piece != nullptr) text += piece->ValueStr();
  }
  return text;
}

int XmlNode::getLine() const { return element_ != nullptr ? element_->Row() : 0; }

int XmlNode::getColumn() const { return element_ != nullptr ? element_->Column() : 0; }

// Until the map is made nothing has changed the element since TinyXML read it, and TinyXML
// keeps one attribute of each name, so the element's attributes are the map's entries.
std::size_t XmlNode::getAttributeCount() const {
  const AttributeMap* const map = attributes_.load(std::memory_order_acquire);
  if (maps::isMade(map)) return maps::inPlace(map)->size();
  std::size_t count = 0;
  if (element_ == nullptr) return count;
  for (const TiXmlAttribute* a = element_->FirstAttribute(); a != nullptr; a = a->Next()) ++count;
  return count;
}

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv
