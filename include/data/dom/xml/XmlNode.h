#ifndef TOLV_DATA_DOM_XML_XMLNODE_H
#define TOLV_DATA_DOM_XML_XMLNODE_H

#include <atomic>
#include <cstddef>
#include <string>

#include <tolv/base/SharedPtr.h>
#include <tolv/data/Export.h>
#include <tolv/data/dom/INode.h>

class TiXmlDocument;
class TiXmlElement;

namespace tolv {
namespace data {
namespace dom {
namespace xml {

/**
 * A node over one TinyXML element.
 *
 * The name and the attribute values are read from and written to the element each time they
 * are asked for. The attribute map is a copy of the element's attributes, as text, as they were
 * when the node was made; later changes through setAttributeValue() reach the element, not the
 * map. Where an element has two attributes of one name, the map keeps the first. A node that
 * XmlSerializer builds makes its map on first use: at the first getAttributes(), or before
 * setAttributeValue() or a copy changes or shares the element. A node whose map no one reads
 * never makes one.
 *
 * Threads: the const calls of one node may run on several threads at once, getAttributes()
 * included (the first call makes the map, the others wait for it). A call that changes a node
 * or its element must not run beside any other call on that node or on a copy of it, which
 * shares the element.
 *
 * Lifetime: nodes built by XmlSerializer share ownership of the TinyXML document they stand
 * for, so a node (and the subtree below it) stays fully usable after the serializer is reset,
 * parses again or is destroyed. A node made over a bare element by a subclass does not own
 * it: that element must outlive every call that uses it.
 *
 * A node without an element (null) answers every call quietly: the empty name, a value
 * holding INode::NullType, and setters that change nothing.
 */
class TOLV_DATA_EXPORT XmlNode : public INode {
 public:
  /// What XmlSerializer alone can make, to call the constructor that takes it.
  class SerializerKey {
    friend class XmlSerializer;
    // Explicit, so that no one else makes one as an aggregate with {}.
    explicit SerializerKey() = default;
  };

  /**
   * Makes a node over `element` that keeps `document`, the element's owner, alive, as the
   * protected constructor does. Public so that XmlSerializer can make its nodes and their
   * shared handles in one allocation; no one else can make a SerializerKey.
   */
  XmlNode(TiXmlElement* element, SharedPtr<TiXmlDocument> document, SerializerKey key);
  /// Makes a node for the same element, sharing the children and copying the attribute map
  /// (which `other` makes first if it has not yet).
  XmlNode(const XmlNode& other);
  /// Makes this node stand for `other`'s element, with its children and attribute map; safe
  /// for self-assignment and for an `other` that only this node keeps alive.
  XmlNode& operator=(const XmlNode& other);

  /// Appends `node` to the children; an empty handle or this node itself changes nothing.
  void addNode(NodePtr node) override;
  /// The first direct child whose getName() equals `name`, or an empty handle.
  NodePtr getNodeByName(const std::string& name) const override;
  /// XML has no identifiers here: always an empty handle.
  NodePtr getNodeById(const std::string& id) const override;
  /// The children in document order, followed by those added later; see INode::getNodes().
  const NodeList& getNodes() const override;
  /// The element's tag name; the empty text without an element.
  std::string getName() const override;
  /// Renames the element (up to the first NUL byte of `name`); nothing without an element.
  void setName(const std::string& name) override;
  /**
   * The attributes the element had when the node was made (or those of the node it was
   * copied from), ordered by name. Made at the first call on a node the serializer built;
   * std::bad_alloc passes out of that call and leaves the map to the next one. The reference
   * lives as long as the node, and shows what an assignment or parse() gives a node that had
   * attributes; a node that had none answers with another map afterwards.
   */
  const AttributeMap& getAttributes() const override;
  /**
   * The element's current value of the attribute `name`, as text; the empty text when the
   * element has no such attribute; INode::NullType without an element.
   */
  ValueType getAttributeValue(const std::string& name) const override;
  /**
   * Sets the element's attribute `name` when `value` holds text, in place if it exists,
   * else as the element's last attribute. The empty name, values of other alternatives and
   * a node without an element change nothing. The attribute map is never updated (it is
   * made first, from the attributes as they were, where it has not been yet).
   */
  void setAttributeValue(const std::string& name, const ValueType& value) override;

  /**
   * The element's own text: its direct text and CDATA children joined in document order, as
   * TinyXML delivers them (entities replaced). Text inside child elements belongs to those
   * children. The empty text without an element.
   *
   * TinyXML condenses white space while it reads, and that shapes mixed content: each run of
   * white space inside a piece of text becomes one space, and each piece is trimmed at both
   * ends, also where it meets a child element. So `<a>z  <b/>tail</a>` gives "ztail" and
   * `<a> two\n  words </a>` gives "two words"; no option of the library brings the spaces
   * back. CDATA is kept as written.
   */
  std::string getText() const;
  /// The 1-based line where the element starts in its text; 0 without an element.
  int getLine() const;
  /// The 1-based column where the element starts (a tab counts as one); 0 without an element.
  int getColumn() const;
  /**
   * The number of entries of getAttributes(), counted on the element while the map is not
   * made, without making it: a count over a large tree costs no memory.
   */
  std::size_t getAttributeCount() const;

  /**
   * Releases the children, and with them every node below that no one else holds, without
   * recursion, so that deep trees release on small stacks: a node released inside this
   * release leaves its own children to this call, which releases them after it. A weak
   * handle locked on another thread meanwhile gives a whole node or none. The element is
   * never touched, and an attribute map not yet made is not made.
   */
  virtual ~XmlNode();

  /// The serializer's way in to a node it builds, to its children and its element. Defined
  /// in the library's sources only: a client can name it, and do nothing with it.
  class BuildAccess;

 protected:
  /// Makes a node over `element`, which must not be null and is not owned.
  explicit XmlNode(TiXmlElement* element);
  /// Makes a node over `element` that keeps `document`, the element's owner, alive.
  XmlNode(TiXmlElement* element, SharedPtr<TiXmlDocument> document);

  /// Adds `element`'s attributes to the attribute map, at once (names already there keep
  /// their values).
  void parse(TiXmlElement* element);
  /**
   * The element this node stands for. Attributes changed through it on other elements (a
   * descendant's, reached through TinyXML) show in the maps of nodes the serializer built
   * over them where those maps have not been made yet: change them through the nodes.
   */
  TiXmlElement* getXmlElem() const;

 private:
  const AttributeMap& filledAttributes() const;
  const AttributeMap& fillAttributes() const;
  const AttributeMap* claimFill() const;

  // The element, sharing ownership of its document when the node keeps that alive: one
  // handle for both keeps every node of a built tree a size smaller.
  SharedPtr<TiXmlElement> element_;
  NodeList children_;
  // The attribute map, held apart so that nodes whose map no one reads carry one pointer
  // only. Null while a serializer's node has not made its map, a mark while one thread makes
  // it; every node without attributes points at one shared empty map. Last, so that a copy
  // that fails to take its map leaves nothing behind.
  mutable std::atomic<AttributeMap*> attributes_;
};

/**
 * The text of `node` (see XmlNode::getText()) when it is an XmlNode; the empty text for an
 * empty handle or a node of another type. The same as
 * `boost::dynamic_pointer_cast<XmlNode>(node)->getText()` for an XmlNode.
 */
inline std::string getText(const NodePtr& node) {
  const auto* const xmlNode = dynamic_cast<const XmlNode*>(node.get());
  return xmlNode != nullptr ? xmlNode->getText() : std::string();
}

/**
 * The line where `node` starts (see XmlNode::getLine()) when it is an XmlNode; 0 for an
 * empty handle or a node of another type.
 */
inline int getLine(const NodePtr& node) {
  const auto* const xmlNode = dynamic_cast<const XmlNode*>(node.get());
  return xmlNode != nullptr ? xmlNode->getLine() : 0;
}

/**
 * The column where `node` starts (see XmlNode::getColumn()) when it is an XmlNode; 0 for an
 * empty handle or a node of another type.
 */
inline int getColumn(const NodePtr& node) {
  const auto* const xmlNode = dynamic_cast<const XmlNode*>(node.get());
  return xmlNode != nullptr ? xmlNode->getColumn() : 0;
}

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv

#endif  // TOLV_DATA_DOM_XML_XMLNODE_H
