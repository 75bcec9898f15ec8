/*
 * Pins how a node behaves on top of a TinyXML element that the test builds and owns. Attributes
 * are seen in two ways: getAttributeValue() follows the element as it changes, while the map from
 * getAttributes() keeps the values it was made with. The tests cover both views, then copying and
 * assignment, odd names and values, the search among children and, last, a node without an
 * element. Elements are declared ahead of the nodes that point to them, so that they are destroyed
 * later.
 */
#include <tolv/data/dom/xml/XmlNode.h>

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "ElementNodes.h"
#include "TestHelpers.h"

namespace {

using tolv::SharedPtr;
using tolv::data::dom::INode;
using tolv::data::dom::NodePtr;
using tolv::data::dom::test::AliasNode;
using tolv::data::dom::test::nodeFor;
using tolv::data::dom::test::TestNode;
using tolv::data::dom::xml::XmlNode;

// A value of another kind fails the test but gives an empty string, where boost::get would throw,
// so the remaining checks still run.
std::string textOf(const INode::ValueType& value) {
  EXPECT_EQ(value.which(), INode::kTextIndex);
  return value.which() == INode::kTextIndex ? boost::get<std::string>(value) : std::string();
}

// Follows the element's own order, which shows where a new attribute was put; the sorted map
// cannot tell.
std::vector<std::string> attributeNamesOf(const TiXmlElement& element) {
  std::vector<std::string> names;
  for (const TiXmlAttribute* a = element.FirstAttribute(); a != nullptr; a = a->Next()) {
    names.push_back(a->Name());
  }
  return names;
}

// Keeps the map's iteration order, so comparing the result with a list checks the sorting as well
// as the contents.
std::vector<std::pair<std::string, std::string>> entriesOf(const INode::AttributeMap& map) {
  std::vector<std::pair<std::string, std::string>> entries;
  for (const auto& entry : map) entries.emplace_back(entry.first, textOf(entry.second));
  return entries;
}

// An element with the attributes id="7", Name="x", alpha="1", in that order.
class XmlNodeTest : public ::testing::Test {
 protected:
  // The order set here differs from the sorted one, so a test can tell which of the two it sees.
  XmlNodeTest() {
    element_.SetAttribute("id", "7");
    element_.SetAttribute("Name", "x");
    element_.SetAttribute("alpha", "1");
  }

  TiXmlElement element_{"item"};
};

TEST_F(XmlNodeTest, AttributeMapIsSortedTextTakenWhenMade) {
  TestNode node(&element_);
  using Entries = std::vector<std::pair<std::string, std::string>>;
  // Names sort by their bytes, which puts the capital 'N' of "Name" before the small letters of
  // "alpha" and "id".
  EXPECT_EQ(entriesOf(node.getAttributes()), (Entries{{"Name", "x"}, {"alpha", "1"}, {"id", "7"}}));
  EXPECT_EQ(node.getXmlElem(), &element_);
  EXPECT_EQ(node.getName(), "item");
}

TEST_F(XmlNodeTest, AttributeValuesComeFromTheElement) {
  TestNode node(&element_);
  EXPECT_EQ(textOf(node.getAttributeValue("id")), "7");
  // An attribute the element lacks reads as empty text, not as the null kind that a node without
  // an element returns. Names are matched with their case, so "ID" is missing too.
  EXPECT_EQ(textOf(node.getAttributeValue("missing")), "");
  EXPECT_EQ(textOf(node.getAttributeValue("ID")), "");
  // The element is changed without the node's knowledge, so the next check fails if the node
  // answers from a stored value.
  element_.SetAttribute("id", "8");
  EXPECT_EQ(textOf(node.getAttributeValue("id")), "8");
}

TEST_F(XmlNodeTest, OnlyTextValuesAreSet) {
  TestNode node(&element_);
  const std::vector<INode::ValueType> ignored = {static_cast<unsigned char>(5),
                                                 static_cast<signed char>(5),
                                                 static_cast<unsigned short>(5),
                                                 static_cast<short>(5),
                                                 5u,
                                                 5,
                                                 5.0f,
                                                 INode::NullType()};
  for (const auto& value : ignored) {
    node.setAttributeValue("id", value);
    // Checked on the element after each value, so that a number written as text would show at
    // once, along with the kind that caused it.
    EXPECT_STREQ(element_.Attribute("id"), "7") << "alternative " << value.which();
  }
  node.setAttributeValue("id", std::string("5"));
  EXPECT_EQ(textOf(node.getAttributeValue("id")), "5");
  // The map is first asked for here, after the change, and still shows "7": it has the values from
  // before the node's first write.
  EXPECT_EQ(textOf(node.getAttributes().find("id")->second), "7");
}

TEST_F(XmlNodeTest, NewAttributeGoesAfterTheExistingOnes) {
  TestNode node(&element_);
  node.setAttributeValue("beta", std::string("2"));
  EXPECT_EQ(attributeNamesOf(element_), (std::vector<std::string>{"id", "Name", "alpha", "beta"}));
  // The element has the new attribute, but the map does not gain it.
  EXPECT_EQ(node.getAttributes().find("beta"), node.getAttributes().end());
}

TEST_F(XmlNodeTest, ValuesKeepNulBytes) {
  // The string overload carries the length, and the count of 3 is needed as well: built from the
  // plain literal, the string would end at the NUL.
  element_.SetAttribute(std::string("nul"), std::string("a\0b", 3));
  TestNode node(&element_);
  EXPECT_EQ(textOf(node.getAttributeValue("nul")), std::string("a\0b", 3));
  EXPECT_EQ(textOf(node.getAttributes().find("nul")->second), std::string("a\0b", 3));
}

TEST_F(XmlNodeTest, CopySharesElementAndChildren) {
  TiXmlElement childElement("child");
  TestNode original(&element_);
  original.addNode(nodeFor(&childElement));

  // The copy is a node of its own that points to the same element, so a rename through either
  // shows in both. Its list holds handles to the same children, not copies of them.
  XmlNode copy(original);
  copy.setName("renamed");
  EXPECT_EQ(original.getName(), "renamed");
  ASSERT_EQ(copy.getNodes().size(), 1u);
  EXPECT_EQ(copy.getNodes()[0].get(), original.getNodes()[0].get());
  EXPECT_EQ(copy.getAttributes(), original.getAttributes());

  TiXmlElement otherElement("other");
  TestNode assigned(&otherElement);
  // Assignment replaces the element the target points to: "other" is neither renamed nor read from
  // here on.
  assigned = original;
  EXPECT_EQ(assigned.getName(), "renamed");
  EXPECT_EQ(assigned.getNodes().size(), 1u);
  EXPECT_EQ(assigned.getAttributes().size(), 3u);
}

// The source of the assignment is a child that its target owns. Replacing the target's list of
// children drops the last handle to that source, so everything needed from it must be taken over
// before the old list goes.
TEST_F(XmlNodeTest, AssignmentFromANodeOnlyTheTargetKeepsAlive) {
  TiXmlElement childElement("child"), grandchildElement("grandchild");
  childElement.SetAttribute("c", "1");
  auto owner = SharedPtr<TestNode>(new TestNode(&element_));
  XmlNode* const parent = owner.get();
  NodePtr child = nodeFor(&childElement);
  child->addNode(nodeFor(&grandchildElement));
  parent->addNode(child);
  // A plain pointer does not count as a handle. After the reset below, the parent's list is all
  // that keeps the child alive.
  const XmlNode* const onlyChild = dynamic_cast<const XmlNode*>(child.get());
  child.reset();

  *parent = *onlyChild;
  EXPECT_EQ(parent->getName(), "child");
  EXPECT_EQ(parent->getAttributes().size(), 1u);
  ASSERT_EQ(parent->getNodes().size(), 1u);
  EXPECT_EQ(parent->getNodes()[0]->getName(), "grandchild");

  // An assignment that emptied its target before reading the source would lose the children and
  // attributes here, since both are the same node.
  XmlNode& self = *parent;
  *parent = self;  // NOLINT(misc-redundant-expression)
  EXPECT_EQ(parent->getName(), "child");
  EXPECT_EQ(parent->getNodes().size(), 1u);
  EXPECT_EQ(parent->getAttributes().size(), 1u);
}

// A reference to a node's map is one to a part of the node: an assignment changes what it
// shows, as it would for a map held as a member, and leaves it valid.
TEST_F(XmlNodeTest, AssignmentKeepsTheMapAReferenceHolds) {
  TiXmlElement otherElement("other"), bareElement("bare");
  otherElement.SetAttribute("b", "2");
  TestNode node(&element_);
  const INode::AttributeMap& held = node.getAttributes();

  // The source is a temporary that is gone after this statement, so the entries must end up in the
  // node's own map.
  node = TestNode(&otherElement);
  // Stops the test if the address has changed, because `held` might then no longer be valid to
  // read.
  ASSERT_EQ(&node.getAttributes(), &held);
  EXPECT_EQ(entriesOf(held), (std::vector<std::pair<std::string, std::string>>{{"b", "2"}}));

  // An element without attributes has to empty the existing map and leave it in place.
  node = TestNode(&bareElement);
  ASSERT_EQ(&node.getAttributes(), &held);
  EXPECT_TRUE(held.empty());
}

// Names and values TinyXML asserts on, or that a parser never produces; each has a defined
// result, and the element takes further attributes afterwards.
TEST_F(XmlNodeTest, OddNamesAndValuesHaveDefinedResults) {
  const std::string nul("a\0b", 3);
  // 4 << 20 is 4,194,304 characters.
  const std::string longValue(4 << 20, 'v');
  // `stored` tells whether the attribute is expected on the element afterwards; in these cases the
  // empty name is the one refused, and it reads back as empty text.
  const struct {
    const char* label;
    std::string name;
    std::string value;
    bool stored;
  } cases[] = {
      {"empty name", "", "v", false},
      {"name holding NUL", nul, "v", true},
      {"name holding =", "a=b", "v", true},
      {"name with a quote", "a\"b", "v", true},
      {"very long value", "long", longValue, true},
      {"value holding NUL", "nul", nul, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TiXmlElement element("item");
    element.SetAttribute("id", "7");
    TestNode node(&element);
    node.setAttributeValue(c.name, c.value);
    // A second, ordinary write shows that the odd one left the attribute list usable.
    node.setAttributeValue("later", std::string("w"));
    EXPECT_EQ(textOf(node.getAttributeValue(c.name)), c.stored ? c.value : "");
    EXPECT_EQ(textOf(node.getAttributeValue("later")), "w");
    // "id" and "later" make two, and a stored case adds the third.
    EXPECT_EQ(attributeNamesOf(element).size(), c.stored ? 3u : 2u);
  }
}

TEST_F(XmlNodeTest, EmptyNameIsAName) {
  TiXmlElement childElement("child");
  TestNode parent(&element_);
  NodePtr child = nodeFor(&childElement);
  parent.addNode(child);
  child->setName("");
  EXPECT_EQ(child->getName(), "");
  // An empty name is searched for like any other and does not mean "no match".
  EXPECT_EQ(parent.getNodeByName("").get(), child.get());
  // The name ends at its first NUL, so these two bytes amount to an empty name.
  child->setName(std::string("\0x", 2));
  EXPECT_EQ(child->getName(), "");
}

// Two children share the name "b" and one differs from them in case alone. The search returns the
// one added first, and does not go down to the grandchild "g".
TEST_F(XmlNodeTest, ChildrenAreFoundByExactNameAmongDirectChildrenOnly) {
  TiXmlElement first("b"), second("b"), other("B"), grandchild("g");
  TestNode parent(&element_);
  EXPECT_FALSE(parent.getNodeByName("b"));
  NodePtr firstNode = nodeFor(&first);
  firstNode->addNode(nodeFor(&grandchild));
  parent.addNode(nodeFor(&other));
  parent.addNode(firstNode);
  parent.addNode(nodeFor(&second));
  // An empty handle is dropped: four calls leave three children.
  parent.addNode(NodePtr());

  EXPECT_EQ(parent.getNodes().size(), 3u);
  EXPECT_EQ(parent.getNodeByName("b").get(), firstNode.get());
  EXPECT_EQ(parent.getNodeByName("B")->getName(), "B");
  EXPECT_FALSE(parent.getNodeByName("g"));
  // A search by id does not fall back to names, although a child called "b" exists.
  EXPECT_FALSE(parent.getNodeById("b"));
  EXPECT_FALSE(parent.getNodeById(""));
}

TEST_F(XmlNodeTest, ChildrenOfEveryKindAreFoundByTheNameTheyAnswer) {
  TiXmlElement aliased("element"), plain("plain");
  TestNode parent(&element_);
  // This child answers "alias" while its element is called "element". The search must therefore
  // ask the child for its name and not look at the element.
  parent.addNode(SharedPtr<AliasNode>(new AliasNode(&aliased, "alias")));
  parent.addNode(SharedPtr<XmlNode>(new XmlNode(TestNode(&plain))));
  // A child without an element answers the empty name, and is found under it.
  parent.addNode(SharedPtr<XmlNode>(new XmlNode(TestNode(nullptr))));
  EXPECT_FALSE(parent.getNodeByName("element"));
  EXPECT_EQ(parent.getNodeByName("alias").get(), parent.getNodes()[0].get());
  EXPECT_EQ(parent.getNodeByName("plain").get(), parent.getNodes()[1].get());
  EXPECT_EQ(parent.getNodeByName("").get(), parent.getNodes()[2].get());
}

TEST_F(XmlNodeTest, RenamedChildIsFoundUnderItsNewName) {
  TiXmlElement childElement("old");
  TestNode parent(&element_);
  NodePtr child = nodeFor(&childElement);
  parent.addNode(child);
  // The child is renamed after it was added, so a parent that remembered names from the time of
  // addition would fail here. The 8 bytes include the NUL, at which the new name ends.
  child->setName(std::string("new\0tail", 8));
  EXPECT_EQ(child->getName(), "new");
  EXPECT_EQ(parent.getNodeByName("new").get(), child.get());
  EXPECT_FALSE(parent.getNodeByName("old"));
  EXPECT_EQ(child->getAttributes().size(), 0u);
}

TEST(XmlNodeAttributeOrderTest, ManyAttributesSortLikeOneByOneInserts) {
  TiXmlElement element("many");
  INode::AttributeMap expected;
  for (int i = 99; i >= 0; --i) {
    // 37 and 100 have no common factor, so the 100 names are all different and come in mixed
    // order: 99 gives "a63" and 98 gives "a26". They sort as text, with "a10" before "a2".
    const std::string name = "a" + std::to_string(i * 37 % 100);
    element.SetAttribute(name, std::to_string(i));
    expected.insert({name, std::to_string(i)});
  }
  TestNode node(&element);
  EXPECT_EQ(node.getAttributes(), expected);
}

TEST(XmlNodeNullElementTest, EveryOperationIsQuiet) {
  TestNode node(nullptr);
  EXPECT_EQ(node.getName(), "");
  // Without an element the value is of the null kind, which tells this case from an attribute that
  // is merely missing.
  EXPECT_EQ(node.getAttributeValue("id").which(), INode::kNullIndex);
  EXPECT_EQ(node.getText(), "");
  EXPECT_EQ(node.getLine(), 0);
  EXPECT_EQ(node.getColumn(), 0);
  // The two writes have nothing to act on and leave no trace in the node, as the checks after them
  // show.
  node.setName("x");
  node.setAttributeValue("id", std::string("1"));
  EXPECT_EQ(node.getName(), "");
  EXPECT_TRUE(node.getAttributes().empty());
  EXPECT_TRUE(node.getNodes().empty());
  EXPECT_FALSE(node.getNodeById("x"));
  // The node's own name is empty, but the search covers its children, and it has none yet.
  EXPECT_FALSE(node.getNodeByName(""));

  TiXmlElement childElement("c");
  // Children belong to the node, not to its element, so they can be added, found and copied
  // without one.
  node.addNode(nodeFor(&childElement));
  EXPECT_EQ(node.getNodeByName("c")->getName(), "c");
  XmlNode copy(node);
  EXPECT_EQ(copy.getNodes().size(), 1u);
  EXPECT_EQ(copy.getAttributeValue("id").which(), INode::kNullIndex);
  EXPECT_EQ(copy.getText(), "");
  EXPECT_EQ(copy.getLine(), 0);
  EXPECT_EQ(copy.getColumn(), 0);
}

}  // namespace
