#include <tolv/data/dom/xml/XmlNode.h>

#include <gtest/gtest.h>
#include <pthread.h>
#include <tinyxml.h>

#include <boost/weak_ptr.hpp>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "FailingAllocations.h"
#include "TestHelpers.h"

namespace {

using tolv::SharedPtr;
using tolv::data::dom::INode;
using tolv::data::dom::NodePtr;
using tolv::data::dom::xml::XmlNode;

// Reaches the protected element constructor, as the serializer does.
class TestNode : public XmlNode {
 public:
  explicit TestNode(TiXmlElement* element) : XmlNode(element) {}
  using XmlNode::getXmlElem;
};

NodePtr nodeFor(TiXmlElement* element) { return SharedPtr<TestNode>(new TestNode(element)); }

std::string textOf(const INode::ValueType& value) {
  EXPECT_EQ(value.which(), INode::kTextIndex);
  return value.which() == INode::kTextIndex ? boost::get<std::string>(value) : std::string();
}

std::vector<std::string> attributeNamesOf(const TiXmlElement& element) {
  std::vector<std::string> names;
  for (const TiXmlAttribute* a = element.FirstAttribute(); a != nullptr; a = a->Next()) {
    names.push_back(a->Name());
  }
  return names;
}

std::vector<std::pair<std::string, std::string>> entriesOf(const INode::AttributeMap& map) {
  std::vector<std::pair<std::string, std::string>> entries;
  for (const auto& entry : map) entries.emplace_back(entry.first, textOf(entry.second));
  return entries;
}

// An element with the attributes id="7", Name="x", alpha="1", in that order.
class XmlNodeTest : public ::testing::Test {
 protected:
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
  EXPECT_EQ(entriesOf(node.getAttributes()), (Entries{{"Name", "x"}, {"alpha", "1"}, {"id", "7"}}));
  EXPECT_EQ(node.getXmlElem(), &element_);
  EXPECT_EQ(node.getName(), "item");
}

TEST_F(XmlNodeTest, AttributeValuesComeFromTheElement) {
  TestNode node(&element_);
  EXPECT_EQ(textOf(node.getAttributeValue("id")), "7");
  EXPECT_EQ(textOf(node.getAttributeValue("missing")), "");
  EXPECT_EQ(textOf(node.getAttributeValue("ID")), "");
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
    EXPECT_STREQ(element_.Attribute("id"), "7") << "alternative " << value.which();
  }
  node.setAttributeValue("id", std::string("5"));
  EXPECT_EQ(textOf(node.getAttributeValue("id")), "5");
  EXPECT_EQ(textOf(node.getAttributes().find("id")->second), "7");
}

TEST_F(XmlNodeTest, NewAttributeGoesAfterTheExistingOnes) {
  TestNode node(&element_);
  node.setAttributeValue("beta", std::string("2"));
  EXPECT_EQ(attributeNamesOf(element_), (std::vector<std::string>{"id", "Name", "alpha", "beta"}));
  EXPECT_EQ(node.getAttributes().find("beta"), node.getAttributes().end());
}

TEST_F(XmlNodeTest, ValuesKeepNulBytes) {
  element_.SetAttribute(std::string("nul"), std::string("a\0b", 3));
  TestNode node(&element_);
  EXPECT_EQ(textOf(node.getAttributeValue("nul")), std::string("a\0b", 3));
  EXPECT_EQ(textOf(node.getAttributes().find("nul")->second), std::string("a\0b", 3));
}

TEST_F(XmlNodeTest, CopySharesElementAndChildren) {
  TiXmlElement childElement("child");
  TestNode original(&element_);
  original.addNode(nodeFor(&childElement));

  XmlNode copy(original);
  copy.setName("renamed");
  EXPECT_EQ(original.getName(), "renamed");
  ASSERT_EQ(copy.getNodes().size(), 1u);
  EXPECT_EQ(copy.getNodes()[0].get(), original.getNodes()[0].get());
  EXPECT_EQ(copy.getAttributes(), original.getAttributes());

  TiXmlElement otherElement("other");
  TestNode assigned(&otherElement);
  assigned = original;
  EXPECT_EQ(assigned.getName(), "renamed");
  EXPECT_EQ(assigned.getNodes().size(), 1u);
  EXPECT_EQ(assigned.getAttributes().size(), 3u);
}

TEST_F(XmlNodeTest, AssignmentFromANodeOnlyTheTargetKeepsAlive) {
  TiXmlElement childElement("child"), grandchildElement("grandchild");
  childElement.SetAttribute("c", "1");
  auto owner = SharedPtr<TestNode>(new TestNode(&element_));
  XmlNode* const parent = owner.get();
  NodePtr child = nodeFor(&childElement);
  child->addNode(nodeFor(&grandchildElement));
  parent->addNode(child);
  const XmlNode* const onlyChild = dynamic_cast<const XmlNode*>(child.get());
  child.reset();

  *parent = *onlyChild;
  EXPECT_EQ(parent->getName(), "child");
  EXPECT_EQ(parent->getAttributes().size(), 1u);
  ASSERT_EQ(parent->getNodes().size(), 1u);
  EXPECT_EQ(parent->getNodes()[0]->getName(), "grandchild");

  XmlNode& self = *parent;
  *parent = self;  // NOLINT(misc-redundant-expression)
  EXPECT_EQ(parent->getName(), "child");
  EXPECT_EQ(parent->getNodes().size(), 1u);
  EXPECT_EQ(parent->getAttributes().size(), 1u);
}

// Names and values TinyXML asserts on, or that a parser never produces; each has a defined
// result, and the element takes further attributes afterwards.
TEST_F(XmlNodeTest, OddNamesAndValuesHaveDefinedResults) {
  const std::string nul("a\0b", 3);
  const std::string longValue(4 << 20, 'v');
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
    node.setAttributeValue("later", std::string("w"));
    EXPECT_EQ(textOf(node.getAttributeValue(c.name)), c.stored ? c.value : "");
    EXPECT_EQ(textOf(node.getAttributeValue("later")), "w");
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
  EXPECT_EQ(parent.getNodeByName("").get(), child.get());
  child->setName(std::string("\0x", 2));
  EXPECT_EQ(child->getName(), "");
}

TEST_F(XmlNodeTest, ChildrenAreFoundByExactNameAmongDirectChildrenOnly) {
  TiXmlElement first("b"), second("b"), other("B"), grandchild("g");
  TestNode parent(&element_);
  EXPECT_FALSE(parent.getNodeByName("b"));
  NodePtr firstNode = nodeFor(&first);
  firstNode->addNode(nodeFor(&grandchild));
  parent.addNode(nodeFor(&other));
  parent.addNode(firstNode);
  parent.addNode(nodeFor(&second));
  parent.addNode(NodePtr());

  EXPECT_EQ(parent.getNodes().size(), 3u);
  EXPECT_EQ(parent.getNodeByName("b").get(), firstNode.get());
  EXPECT_EQ(parent.getNodeByName("B")->getName(), "B");
  EXPECT_FALSE(parent.getNodeByName("g"));
  EXPECT_FALSE(parent.getNodeById("b"));
  EXPECT_FALSE(parent.getNodeById(""));
}

// Answers getName() its own way, so a parent must ask it rather than read its element.
class AliasNode : public XmlNode {
 public:
  AliasNode(TiXmlElement* element, std::string alias)
      : XmlNode(element), alias_(std::move(alias)) {}
  std::string getName() const override { return alias_; }

 private:
  std::string alias_;
};

TEST_F(XmlNodeTest, ChildrenOfEveryKindAreFoundByTheNameTheyAnswer) {
  TiXmlElement aliased("element"), plain("plain");
  TestNode parent(&element_);
  parent.addNode(SharedPtr<AliasNode>(new AliasNode(&aliased, "alias")));
  parent.addNode(SharedPtr<XmlNode>(new XmlNode(TestNode(&plain))));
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
  child->setName(std::string("new\0tail", 8));
  EXPECT_EQ(child->getName(), "new");
  EXPECT_EQ(parent.getNodeByName("new").get(), child.get());
  EXPECT_FALSE(parent.getNodeByName("old"));
  EXPECT_EQ(child->getAttributes().size(), 0u);
}

TEST(XmlNodeLifetimeTest, ChildLivesWhileAHandleToItExists) {
  TiXmlElement parentElement("a"), childElement("b");
  NodePtr child = nodeFor(&childElement);
  {
    TestNode parent(&parentElement);
    parent.addNode(child);
    EXPECT_EQ(child.use_count(), 2);
  }
  EXPECT_EQ(child.use_count(), 1);
  EXPECT_EQ(child->getName(), "b");
}

// A node among its own children would never be released: it is refused, and the node goes
// with its last handle.
TEST(XmlNodeLifetimeTest, NodeAddedToItselfIsRefused) {
  TiXmlElement element("a"), childElement("b");
  NodePtr node = nodeFor(&element);
  const boost::weak_ptr<INode> watch = node;
  node->addNode(nodeFor(&childElement));
  node->addNode(node);
  ASSERT_EQ(node->getNodes().size(), 1u);
  EXPECT_EQ(node->getNodes()[0]->getName(), "b");
  node.reset();
  EXPECT_TRUE(watch.expired());
}

// The list's reference shows additions; a loop that adds to the node it walks goes over a
// copy, since an addition invalidates the list's iterators.
TEST(XmlNodeLifetimeTest, ChildListShowsAdditions) {
  TiXmlElement parentElement("a"), first("b"), second("c");
  TestNode parent(&parentElement);
  const INode::NodeList& children = parent.getNodes();
  parent.addNode(nodeFor(&first));
  parent.addNode(nodeFor(&second));
  ASSERT_EQ(children.size(), 2u);
  const INode::NodeList walked = children;
  for (const NodePtr& child : walked) parent.addNode(child);
  ASSERT_EQ(children.size(), 4u);
  EXPECT_EQ(children[2].get(), walked[0].get());
  EXPECT_EQ(children[3].get(), walked[1].get());
}

// A chain of 100,000 nodes, a handle kept to the one half way down, released on a thread
// with a 256 KiB stack: a release of one frame per level would overflow it.
struct DeepChain {
  TiXmlElement element{"e"};
  NodePtr top = nodeFor(&element);
  NodePtr middle;
};

void* releaseDeepChain(void* chainPointer) {
  auto* const chain = static_cast<DeepChain*>(chainPointer);
  chain->top.reset();
  return nullptr;
}

TEST(XmlNodeLifetimeTest, DeepChainIsReleasedOnASmallStack) {
  constexpr int kDepth = 100000;
  DeepChain chain;
  NodePtr last = chain.top;
  for (int depth = 1; depth < kDepth; ++depth) {
    NodePtr next = nodeFor(&chain.element);
    last->addNode(next);
    last = std::move(next);
    if (depth == kDepth / 2) chain.middle = last;
  }
  last.reset();
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, std::size_t{256} * 1024), 0);
  pthread_t thread;
  ASSERT_EQ(pthread_create(&thread, &attributes, releaseDeepChain, &chain), 0);
  ASSERT_EQ(pthread_join(thread, nullptr), 0);
  pthread_attr_destroy(&attributes);
  EXPECT_FALSE(chain.top);
  // The kept half is whole: one child a level down to the end.
  ASSERT_EQ(chain.middle.use_count(), 1);
  std::size_t below = 0;
  for (const INode* node = chain.middle.get(); !node->getNodes().empty();
       node = node->getNodes().front().get()) {
    ++below;
  }
  EXPECT_EQ(below, static_cast<std::size_t>(kDepth - 1 - kDepth / 2));
}

// A release whose list of children still to release cannot grow releases them where it
// stands instead: no destructor throws, and every node goes. Here the list cannot take the
// 1,000 children of one node, nor later grow to 1,000 grandchildren.
TEST(XmlNodeLifetimeTest, ReleaseEndsWhenItsListCannotGrow) {
  TiXmlElement element("e");
  NodePtr root = nodeFor(&element);
  NodePtr wide = nodeFor(&element);
  root->addNode(wide);
  std::vector<boost::weak_ptr<INode>> watched{wide};
  for (int i = 0; i < 1000; ++i) {
    NodePtr child = nodeFor(&element);
    child->addNode(nodeFor(&element));
    watched.push_back(child);
    watched.push_back(child->getNodes().front());
    wide->addNode(child);
  }
  wide.reset();
  int failures = 0;
  {
    const FailingAllocations failing(1000 * sizeof(NodePtr));
    root.reset();
    failures = failing.failures();
  }
  EXPECT_GE(failures, 2);
  for (const boost::weak_ptr<INode>& node : watched) EXPECT_TRUE(node.expired());
}

TEST(XmlNodeAttributeOrderTest, ManyAttributesSortLikeOneByOneInserts) {
  TiXmlElement element("many");
  INode::AttributeMap expected;
  for (int i = 99; i >= 0; --i) {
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
  EXPECT_EQ(node.getAttributeValue("id").which(), INode::kNullIndex);
  EXPECT_EQ(node.getText(), "");
  EXPECT_EQ(node.getLine(), 0);
  EXPECT_EQ(node.getColumn(), 0);
  node.setName("x");
  node.setAttributeValue("id", std::string("1"));
  EXPECT_EQ(node.getName(), "");
  EXPECT_TRUE(node.getAttributes().empty());
  EXPECT_TRUE(node.getNodes().empty());
  EXPECT_FALSE(node.getNodeById("x"));
  EXPECT_FALSE(node.getNodeByName(""));

  TiXmlElement childElement("c");
  node.addNode(nodeFor(&childElement));
  EXPECT_EQ(node.getNodeByName("c")->getName(), "c");
  XmlNode copy(node);
  EXPECT_EQ(copy.getNodes().size(), 1u);
  EXPECT_EQ(copy.getAttributeValue("id").which(), INode::kNullIndex);
  EXPECT_EQ(copy.getText(), "");
  EXPECT_EQ(copy.getLine(), 0);
  EXPECT_EQ(copy.getColumn(), 0);
}

struct TextCase {
  const char* name;
  const char* xml;
  const char* text;
  friend void PrintTo(const TextCase& c, std::ostream* out) { *out << c.name; }
};

class XmlNodeTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(XmlNodeTextTest, JoinsTheDirectTextPiecesAsTinyXmlReadsThem) {
  TiXmlDocument document;
  document.Parse(GetParam().xml);
  ASSERT_FALSE(document.Error()) << document.ErrorDesc();
  TiXmlElement* const root = document.RootElement();
  const NodePtr node = nodeFor(root);
  const std::string text = tolv::data::dom::xml::getText(node);
  EXPECT_EQ(text, GetParam().text);
  // TinyXML's GetText() reads the first child, when that is text.
  const char* const first = root->GetText();
  EXPECT_EQ(text.rfind(first != nullptr ? first : "", 0), 0u);
  // A copy reads the same text.
  EXPECT_EQ(XmlNode(*boost::dynamic_pointer_cast<XmlNode>(node)).getText(), text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, XmlNodeTextTest,
    ::testing::Values(TextCase{"Plain", "<a>hello, world</a>", "hello, world"},
                      TextCase{"AroundChildElements", "<a>one <b>inner</b> two <c/>three</a>",
                               "onetwothree"},
                      TextCase{"TrimmedWhereItMeetsAChild", "<a>z  <b/>tail</a>", "ztail"},
                      TextCase{"Cdata", "<a><![CDATA[<x> & y]]></a>", "<x> & y"},
                      TextCase{"TextAndCdata", "<a>x <![CDATA[ y ]]> z</a>", "x y z"},
                      TextCase{"EntitiesAndReferences",
                               "<a>&lt;&amp;&gt;&quot;&apos;&#65;&#x42;</a>", "<&>\"'AB"},
                      TextCase{"WhiteSpaceCondensed", "<a>  two\n\t words  </a>", "two words"},
                      TextCase{"WhiteSpaceOnly", "<a>  \n\t  </a>", ""},
                      TextCase{"CommentBetween", "<a>x<!-- c -->y</a>", "xy"},
                      TextCase{"NoText", "<a><b>child text</b></a>", ""},
                      TextCase{"EmptyElement", "<a/>", ""}),
    [](const ::testing::TestParamInfo<TextCase>& row) { return row.param.name; });

// The free helpers answer for any handle: what the XmlNode says, or the empty text and 0.
struct HelperCase {
  const char* name;
  NodePtr (*make)(TiXmlElement* element);  // Given the element b of the fixture.
  const char* text;
  int line;
  int column;
  friend void PrintTo(const HelperCase& c, std::ostream* out) { *out << c.name; }
};

class XmlNodeHelperTest : public ::testing::TestWithParam<HelperCase> {};

TEST_P(XmlNodeHelperTest, TextAndPlaceOfAnyHandle) {
  TiXmlDocument document;
  document.SetTabSize(1);
  document.Parse("<a>\n\t <b x='1'>one <c/> two</b></a>");
  ASSERT_FALSE(document.Error()) << document.ErrorDesc();
  const NodePtr node = GetParam().make(document.RootElement()->FirstChildElement("b"));
  EXPECT_EQ(tolv::data::dom::xml::getText(node), GetParam().text);
  EXPECT_EQ(tolv::data::dom::xml::getLine(node), GetParam().line);
  EXPECT_EQ(tolv::data::dom::xml::getColumn(node), GetParam().column);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, XmlNodeHelperTest,
    ::testing::Values(
        HelperCase{"XmlNode", [](TiXmlElement* b) { return nodeFor(b); }, "onetwo", 2, 3},
        HelperCase{"SubclassOfXmlNode",
                   [](TiXmlElement* b) -> NodePtr {
                     return SharedPtr<AliasNode>(new AliasNode(b, "alias"));
                   },
                   "onetwo", 2, 3},
        HelperCase{"XmlNodeWithoutElement", [](TiXmlElement*) { return nodeFor(nullptr); }, "", 0,
                   0},
        HelperCase{"NodeOfAnotherType",
                   [](TiXmlElement*) { return tolv::data::dom::test::PlainNode::make("b"); }, "", 0,
                   0},
        HelperCase{"EmptyHandle", [](TiXmlElement*) { return NodePtr(); }, "", 0, 0}),
    [](const ::testing::TestParamInfo<HelperCase>& row) { return row.param.name; });

}  // namespace
