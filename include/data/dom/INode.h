#ifndef TOLV_DATA_DOM_INODE_H
#define TOLV_DATA_DOM_INODE_H

#include <string>

#include <boost/variant.hpp>

#include <tolv/base/AssocVector.h>
#include <tolv/base/SharedPtr.h>
#include <tolv/base/Vector.h>
#include <tolv/data/Export.h>

namespace tolv {
namespace data {
namespace dom {

class INode;

/// Shared handle to a node; a node lives while a handle to it exists.
using NodePtr = SharedPtr<INode>;

/**
 * A node of a document tree: a name, a map of named attribute values and an ordered list of
 * child nodes.
 *
 * Children are held by shared handles, so a node must not be reachable from its own
 * children: a cycle (A under B under A, also through copies, which share their children) is
 * never released, and its nodes leak. addNode() refuses the one cycle it can see at once, a
 * node added to itself.
 *
 * Adding children is like push_back() on a std::vector: it invalidates iterators, element
 * references and ranges taken from getNodes() before it, so a loop over a node's children
 * must not add to that node (loop over a copy of the list instead). The reference that
 * getNodes() returns stays valid and shows the additions.
 *
 * INode has no virtual destructor. A node is deleted by the SharedPtr first made from its
 * concrete type (`SharedPtr<XmlNode>`, then converted to NodePtr), never through INode; the
 * destructor is protected so that `delete` on an INode pointer does not compile.
 */
class TOLV_DATA_EXPORT INode {
 public:
  /// The no-value alternative of ValueType.
  struct NullType {
    /// All no-values are equal.
    friend bool operator==(NullType, NullType) { return true; }
    /// Streams as "(null)", so that a ValueType of any alternative can be streamed.
    template <class Stream>
    friend Stream& operator<<(Stream& out, NullType) {
      out << "(null)";
      return out;
    }
  };

  /**
   * An attribute value. The alternatives and their order are fixed: `which()` is the index
   * clients test (7 is text, 8 is no value).
   */
  using ValueType = boost::variant<unsigned char, signed char, unsigned short, short, unsigned int,
                                   int, float, std::string, NullType>;
  /// The children of a node, in order.
  using NodeList = Vector<NodePtr>;
  /// Attribute values by name, in byte-wise ascending name order.
  using AttributeMap = AssocVector<std::string, ValueType>;

  /// Index of the text alternative of ValueType.
  static constexpr int kTextIndex = 7;
  /// Index of the no-value alternative of ValueType.
  static constexpr int kNullIndex = 8;

  ///@{
  /// INode holds no data: making, copying and assigning one does nothing.
  INode() = default;
  INode(const INode&) = default;
  INode& operator=(const INode&) = default;
  ///@}

  /// Appends `node` to the children; an empty handle, and the node itself, are ignored.
  virtual void addNode(NodePtr node) = 0;
  /// The first direct child whose name equals `name` byte for byte, or an empty handle.
  virtual NodePtr getNodeByName(const std::string& name) const = 0;
  /// The child with the identifier `id`, or an empty handle.
  virtual NodePtr getNodeById(const std::string& id) const = 0;
  /**
   * The children in order. The reference lives as long as the node and shows later
   * additions; iterators and references to its elements do not survive an addition.
   */
  virtual const NodeList& getNodes() const = 0;
  /// The node's name.
  virtual std::string getName() const = 0;
  /// Gives the node a new name.
  virtual void setName(const std::string& name) = 0;
  /// The attribute map, ordered by attribute name.
  virtual const AttributeMap& getAttributes() const = 0;
  /// The value of the attribute `name`.
  virtual ValueType getAttributeValue(const std::string& name) const = 0;
  /// Sets the value of the attribute `name`.
  virtual void setAttributeValue(const std::string& name, const ValueType& value) = 0;

 protected:
  ~INode() = default;
};

/**
 * Every direct child of `node` whose getName() equals `name` byte for byte, in order (where
 * INode::getNodeByName() gives the first only); empty for an empty handle.
 */
inline INode::NodeList getNodesByName(const NodePtr& node, const std::string& name) {
  INode::NodeList matches;
  if (!node) return matches;
  for (const NodePtr& child : node->getNodes()) {
    if (child && child->getName() == name) matches.push_back(child);
  }
  return matches;
}

}  // namespace dom
}  // namespace data
}  // namespace tolv

#endif  // TOLV_DATA_DOM_INODE_H
