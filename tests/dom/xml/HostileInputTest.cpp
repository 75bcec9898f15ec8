// Inputs built to hurt a reader that it must load, each with the tree it must give, never a
// crash, a hang or a leak (the sanitizer and valgrind runs watch the last two). Those it must
// refuse are LoadReportTest's table, the texts at and past the limits XmlSerializerTest's.
#include <gtest/gtest.h>

#include <string>

#include <tolv/data/dom/xml/XmlSerializer.h>

#include "TestHelpers.h"

namespace tolv {
namespace data {
namespace dom {
namespace xml {
namespace {

using test::nested;
using test::textOf;

constexpr std::size_t kFiftyMegabytes = 50u << 20;

struct HostileInput {
  const char* name;
  std::string (*make)();
  void (*expect)(const INode& root);  // or null
};

// GoogleTest prints a row by this name.
void PrintTo(const HostileInput& input, std::ostream* out) { *out << input.name; }

const HostileInput kHostileInputs[] = {
    {"FiftyMegabyteAttributeValue",
     [] { return "<a v='" + std::string(kFiftyMegabytes, 'x') + "'/>"; },
     [](const INode& root) {
       EXPECT_EQ(textOf(root.getAttributeValue("v")), std::string(kFiftyMegabytes, 'x'));
     }},
    {"NulAfterRootEndsText", [] { return std::string("<a/>\0<b><b>", 11); },
     [](const INode& root) { EXPECT_TRUE(root.getNodes().empty()); }},
    {"InvalidUtf8WithoutDeclaration", [] { return std::string("<a v=\"\xFF\xC3\">\x80\xC0</a>"); },
     [](const INode& root) { EXPECT_EQ(textOf(root.getAttributeValue("v")), "\xFF\xC3"); }},
    {"Utf16LittleEndian", [] { return std::string("\xFF\xFE<\0a\0/\0>\0", 10); },
     [](const INode& root) { EXPECT_EQ(root.getName(), "a"); }},
    {"Utf16BigEndian", [] { return std::string("\xFE\xFF\0<\0a\0/\0>", 10); },
     [](const INode& root) { EXPECT_EQ(root.getName(), "a"); }},
    {"UnterminatedCommentAfterRoot", [] { return std::string("<a/><!-- x"); }, nullptr},
    {"ReferencePastUnicodeInLegacyText",
     [] { return std::string("<?xml encoding='ISO-8859-1'?><a v='&#x110000;'/>"); },
     [](const INode& root) {
       EXPECT_EQ(textOf(root.getAttributeValue("v")), std::string(1, '\0'));
     }},
    {"ReferencePastUnicodeInUtf8",
     [] { return std::string("<?xml version='1.0'?><a v='&#x110000;' w='&#x200000;'/>"); },
     [](const INode& root) {
       EXPECT_EQ(textOf(root.getAttributeValue("v")), "\xF4\x90\x80\x80");
       EXPECT_EQ(textOf(root.getAttributeValue("w")), "");
     }},
    {"ReferenceOverflowingItsCounter",
     [] { return std::string("<?xml encoding='latin1'?><a v='&#99999999999999999999999999;'/>"); },
     [](const INode& root) { EXPECT_EQ(textOf(root.getAttributeValue("v")).size(), 1u); }},
    {"ReferenceSkippingMarkup", [] { return std::string("<a>&#x\"<b>x1;</a>"); },
     [](const INode& root) { EXPECT_TRUE(root.getNodes().empty()); }},
    // TinyXML stops at a top-level EF BF C0; what follows must not count.
    {"BomLikeTripleEndsTopLevel",
     [] { return "<?xml version='1.0'?><r/>\xEF\xBF\xC0" + nested(XmlSerializer::kMaxDepth + 1); },
     [](const INode& root) { EXPECT_EQ(root.getName(), "r"); }},
};

class HostileInputTest : public testing::TestWithParam<HostileInput> {};

TEST_P(HostileInputTest, GivesItsResult) {
  const HostileInput& input = GetParam();
  XmlSerializer serializer;
  int notifications = 0;
  serializer.connectNodeParsed([&notifications](const NodePtr&) { ++notifications; });
  ASSERT_TRUE(serializer.parseData(input.make(), true));
  const NodePtr root = serializer.getDocumentNode();
  ASSERT_TRUE(root);
  EXPECT_GT(notifications, 0);
  if (input.expect != nullptr) input.expect(*root);
  // A good text read afterwards replaces everything.
  ASSERT_TRUE(serializer.parseData("<z/>", false));
  EXPECT_EQ(serializer.getDocumentNode()->getName(), "z");
}

INSTANTIATE_TEST_SUITE_P(Rows, HostileInputTest, testing::ValuesIn(kHostileInputs),
                         [](const testing::TestParamInfo<HostileInput>& row) {
                           return std::string(row.param.name);
                         });

}  // namespace
}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv
