// What a character reference gives: its value as UTF-8 or as the one byte of its low bits, the
// columns after it, and the same value through every call that reads it.
#include <tolv/data/dom/xml/XmlNode.h>
#include <tolv/data/dom/xml/XmlSerializer.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "LoadBothWays.h"
#include "TestHelpers.h"

namespace {

using tolv::data::dom::NodePtr;
using tolv::data::dom::test::loadBothWays;
using tolv::data::dom::test::textOf;
using tolv::data::dom::xml::getText;
using tolv::data::dom::xml::XmlNode;
using tolv::data::dom::xml::XmlSerializer;

struct ReferenceCase {
  const char* name;
  std::string xml;
  std::string value;  // of the root's attribute v
  std::string text;   // of the root
  int column;         // where the child c starts, on line 1
  friend void PrintTo(const ReferenceCase& c, std::ostream* out) { *out << c.name; }
};

class CharacterReferenceTest : public ::testing::TestWithParam<ReferenceCase> {};

// TinyXML writes a character reference as UTF-8 where it reads UTF-8, and as the one byte of
// its low bits where it reads bytes; columns count characters, or bytes where it reads bytes.
TEST_P(CharacterReferenceTest, GivesItsValueAndColumns) {
  const ReferenceCase& c = GetParam();
  loadBothWays(c.xml, [&c](const XmlSerializer& serializer, bool loaded) {
    ASSERT_TRUE(loaded);
    const NodePtr root = serializer.getDocumentNode();
    EXPECT_EQ(textOf(root->getAttributeValue("v")), c.value);
    EXPECT_EQ(getText(root), c.text);
    const auto* child = dynamic_cast<const XmlNode*>(root->getNodeByName("c").get());
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->getLine(), 1);
    EXPECT_EQ(child->getColumn(), c.column);
  });
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CharacterReferenceTest,
    ::testing::Values(
        ReferenceCase{"AsciiWithoutDeclaration", "<r v='&#x20AC;&#x13C;&#x100;'>&#x20AC;<c/></r>",
                      "\xE2\x82\xAC\xC4\xBC\xC4\x80", "\xE2\x82\xAC", 39},
        ReferenceCase{"Utf8WithoutDeclaration",
                      "<r v='\xC3\xA9&#x20AC;'>\xE2\x82\xAC&#x13C;<c/></r>", "\xC3\xA9\xE2\x82\xAC",
                      "\xE2\x82\xAC\xC4\xBC", 26},
        ReferenceCase{"Utf8DeclarationWithoutEncoding",
                      "<?xml version='1.0'?><r v='&#x100;'>\xC3\xA9<c/></r>", "\xC4\x80",
                      "\xC3\xA9", 38},
        ReferenceCase{"Utf8Declared",
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r v='&#x13C;'>\xC3\xA9<c/></r>",
                      "\xC4\xBC", "\xC3\xA9", 55},
        ReferenceCase{"Utf8ByteOrderMark", "\xEF\xBB\xBF<r v='&#x100;'>\xC3\xA9<c/></r>",
                      "\xC4\x80", "\xC3\xA9", 17},
        // TinyXML skips U+FEFF as white space in UTF-8, so the attribute is named v.
        ReferenceCase{"Utf8WithAByteOrderMarkInside",
                      "<r \xEF\xBB\xBFv='&#x20AC;'>\xC3\xA9<c/></r>", "\xE2\x82\xAC", "\xC3\xA9",
                      18},
        // Not UTF-8 (Latin-1 stored without a declaration): bytes, as TinyXML reads them.
        ReferenceCase{"Latin1WithoutDeclaration", "<r v='\xE9&#x20AC;'>\xE9&#x13C;<c/></r>",
                      "\xE9\xAC", "\xE9<", 26},
        ReferenceCase{"Latin1Declared",
                      "<?xml version='1.0' encoding='ISO-8859-1'?><r v='&#x20AC;&#x100;'>"
                      "\xC3\xA9<c/></r>",
                      std::string("\xAC\0", 2), "\xC3\xA9", 69}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(XmlSerializerTest, NulCharacterReferenceReadsTheSameEverywhere) {
  XmlSerializer serializer;
  ASSERT_TRUE(serializer.parseData("<a v='x&#0;y'/>", false));
  const NodePtr root = serializer.getDocumentNode();
  const std::string expected("x\0y", 3);
  EXPECT_EQ(textOf(root->getAttributeValue("v")), expected);
  EXPECT_EQ(textOf(root->getAttributes().find("v")->second), expected);
}

}  // namespace
