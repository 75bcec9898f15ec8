/*
 * Checks the text and place that XML nodes report for elements parsed by TinyXML. The first suite
 * parses one small document per row and compares the joined direct text with the row, with
 * TinyXML's own first piece and with a copied node. The second passes different kinds of handle,
 * from a real element to an empty pointer, to the free getText(), getLine() and getColumn().
 */
#include <tolv/data/dom/xml/XmlNode.h>

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <ostream>
#include <string>

#include "ElementNodes.h"
#include "TestHelpers.h"

namespace {

using tolv::SharedPtr;
using tolv::data::dom::NodePtr;
using tolv::data::dom::test::AliasNode;
using tolv::data::dom::test::nodeFor;
using tolv::data::dom::xml::XmlNode;

struct TextCase {
  const char* name;
  const char* xml;
  const char* text;
  // GoogleTest finds this by argument-dependent lookup and prints the row's name in failures;
  // without it the struct would be dumped as raw bytes.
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
  // rfind() with start position 0 can match only at the very beginning, so this is a prefix test.
  // When GetText() gives null the prefix is "", which matches at 0 whatever the text is.
  EXPECT_EQ(text.rfind(first != nullptr ? first : "", 0), 0u);
  // A copy reads the same text.
  EXPECT_EQ(XmlNode(*boost::dynamic_pointer_cast<XmlNode>(node)).getText(), text);
}

// In TextAndCdata the plain pieces lose the space next to the CDATA section while the section
// keeps its own: "x" + " y " + "z" gives "x y z".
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
  // A plain function pointer, so the lambdas in the rows may capture nothing and must return
  // exactly NodePtr.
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
                     // The lambda spells out its return type because one returning
                     // SharedPtr<AliasNode> would not convert to the type of make.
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
