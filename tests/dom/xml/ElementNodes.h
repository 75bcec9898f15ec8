#ifndef TOLV_DATA_TESTS_DOM_XML_ELEMENTNODES_H
#define TOLV_DATA_TESTS_DOM_XML_ELEMENTNODES_H

// Nodes made over TinyXML elements the tests hold, as the serializer makes them over the
// elements of its document, for the tests of XmlNode.
#include <tinyxml.h>

#include <string>
#include <utility>

#include <tolv/data/dom/xml/XmlNode.h>

namespace tolv {
namespace data {
namespace dom {
namespace test {

// Reaches the protected element constructor, as the serializer does.
class TestNode : public xml::XmlNode {
 public:
  explicit TestNode(TiXmlElement* element) : xml::XmlNode(element) {}
  using xml::XmlNode::getXmlElem;
};

inline NodePtr nodeFor(TiXmlElement* element) { return SharedPtr<TestNode>(new TestNode(element)); }

// Answers getName() its own way, so a parent must ask it rather than read its element.
class AliasNode : public xml::XmlNode {
 public:
  AliasNode(TiXmlElement* element, std::string alias)
      : xml::XmlNode(element), alias_(std::move(alias)) {}
  std::string getName() const override { return alias_; }

 private:
  std::string alias_;
};

}  // namespace test
}  // namespace dom
}  // namespace data
}  // namespace tolv

#endif  // TOLV_DATA_TESTS_DOM_XML_ELEMENTNODES_H
