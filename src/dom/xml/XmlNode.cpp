#include "data/dom/xml/XmlNode.h"

#include <tinyxml.h>

#include <algorithm>
#include <iterator>
#include <new>
#include <typeinfo>
#include <utility>

namespace tolv {
namespace data {
namespace dom {
namespace xml {
namespace {

// Attributes of one element in name order, the first of equal names first. Most elements
// have a handful, which are sorted in place on the stack.
class SortedAttributes {
 public:
  // One pass over TinyXML's list, whose every step is a call into TinyXML: the first
  // attributes go on the stack, and only an element with more than fit there moves them all
  // to the heap.
  explicit SortedAttributes(const TiXmlElement& element) {
    std::size_t count = 0;
    for (const TiXmlAttribute* a = element.FirstAttribute(); a != nullptr; a = a->Next()) {
      if (count < kOnStack) {
        onStack_[count] = a;
      } else {
        if (count == kOnStack) heap_.assign(onStack_, onStack_ + kOnStack);
        heap_.push_back(a);
      }
      ++count;
    }
    begin_ = count > kOnStack ? heap_.data() : onStack_;
    end_ = begin_ + count;
    if (count > kOnStack) {
      std::stable_sort(begin_, end_, nameLess);
    } else {
      insertionSort();
    }
  }

  const TiXmlAttribute* const* begin() const { return begin_; }
  const TiXmlAttribute* const* end() const { return end_; }
  std::size_t size() const { return static_cast<std::size_t>(end_ - begin_); }

 private:
  static constexpr std::size_t kOnStack = 16;

  // Byte-wise, as std::string orders them. Names mostly differ in their first byte, which is
  // compared here without the call into memcmp; an empty name's first byte is its '\0'.
  static bool nameLess(const TiXmlAttribute* lhs, const TiXmlAttribute* rhs) {
    const std::string& left = lhs->NameTStr();
    const std::string& right = rhs->NameTStr();
    const auto leftFirst = static_cast<unsigned char>(left[0]);
    const auto rightFirst = static_cast<unsigned char>(right[0]);
    if (leftFirst != rightFirst) return leftFirst < rightFirst;
    return left < right;
  }

  // Stable as std::stable_sort, which would take a heap buffer for every element; an
  // attribute moves left only past names greater than its own.
  void insertionSort() {
    for (const TiXmlAttribute** next = begin_ + (begin_ != end_ ? 1 : 0); next < end_; ++next) {
      const TiXmlAttribute* const moving = *next;
      const TiXmlAttribute** at = next;
      for (; at != begin_ && nameLess(moving, at[-1]); --at) *at = at[-1];
      *at = moving;
    }
  }

  // Only the first size() entries are ever read: no need to clear the rest for every node.
  const TiXmlAttribute* onStack_[kOnStack];
  Vector<const TiXmlAttribute*> heap_;
  const TiXmlAttribute** begin_ = nullptr;
  const TiXmlAttribute** end_ = nullptr;
};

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
// empty owner.
XmlNode::XmlNode(TiXmlElement* element) : element_(SharedPtr<void>(), element) { parse(element); }

// The element handle shares the document's count, so the document lives as long as the node.
XmlNode::XmlNode(TiXmlElement* element, SharedPtr<TiXmlDocument> document)
    : element_(std::move(document), element) {
  parse(element);
}

XmlNode::XmlNode(TiXmlElement* element, SharedPtr<TiXmlDocument> document, SerializerKey /*key*/)
    : XmlNode(element, std::move(document)) {}

XmlNode::XmlNode(const XmlNode& other) = default;

// Copies first and then takes the copy over: `other` may be kept alive only by this node (one
// of its own children, say), and releasing the old children must not come before reading it.
XmlNode& XmlNode::operator=(const XmlNode& other) {
  XmlNode copy(other);
  element_.swap(copy.element_);
  children_.swap(copy.children_);
  attributes_ = std::move(copy.attributes_);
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
  attributes_.clear();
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

// Same result as inserting the attributes one by one in document order, where the first
// value of a name stands, in O(n log n) rather than O(n^2): a stable sort keeps equal names
// in document order, the map appends names that arrive in order without a search, and it
// refuses each name after its first occurrence.
void XmlNode::parse(TiXmlElement* element) {
  if (element == nullptr || element->FirstAttribute() == nullptr) return;
  const SortedAttributes sorted(*element);
  attributes_.reserve(attributes_.size() + sorted.size());
  for (const TiXmlAttribute* attribute : sorted) {
    attributes_.try_emplace(attribute->NameTStr(), attribute->ValueStr());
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

const INode::AttributeMap& XmlNode::getAttributes() const { return attributes_; }

// Values are read as whole std::strings, here and when the map is filled, so that both
// agree on a value holding a NUL byte (written as &#0;).
INode::ValueType XmlNode::getAttributeValue(const std::string& name) const {
  if (element_ == nullptr) return NullType();
  const std::string* value = element_->Attribute(name);
  return value != nullptr ? *value : std::string();
}

// TinyXML adds an attribute under the empty name before it names it, and asserts that no
// attribute of the empty name exists yet: one nameless attribute would make every later
// addition abort the process.
void XmlNode::setAttributeValue(const std::string& name, const ValueType& value) {
  if (element_ == nullptr || name.empty() || value.which() != kTextIndex) return;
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

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv
