// Inputs built to hurt a reader, each with the one result it must give: a tree or false, never
// a crash, a hang or a leak (the sanitizer and valgrind runs watch the last two).
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include <tolv/data/dom/xml/XmlSerializer.h>

#include "TestHelpers.h"

namespace tolv {
namespace data {
namespace dom {
namespace xml {
namespace {

using test::nested;
using test::render;
using test::textOf;
using test::withAttributes;

constexpr std::size_t kFiftyMegabytes = 50u << 20;

int depthOf(const INode& root) {
  int depth = 1;
  for (const INode* node = &root; !node->getNodes().empty(); node = node->getNodes()[0].get()) {
    ++depth;
  }
  return depth;
}

struct HostileInput {
  const char* name;
  std::string (*make)();
  bool parsed;
  void (*expect)(const INode& root);  // for a parsed text, or null
};

// GoogleTest prints a row by this name.
void PrintTo(const HostileInput& input, std::ostream* out) { *out << input.name; }

const HostileInput kHostileInputs[] = {
    {"NestingAtLimit", [] { return nested(XmlSerializer::kMaxDepth); }, true,
     [](const INode& root) { EXPECT_EQ(depthOf(root), XmlSerializer::kMaxDepth); }},
    {"NestingOnePastLimit", [] { return nested(XmlSerializer::kMaxDepth + 1); }, false, nullptr},
    {"NestingFarPastLimit", [] { return nested(1000000); }, false, nullptr},
    {"OpenTagsFarPastLimit",
     [] {
       std::string text;
       for (int i = 0; i < 1000000; ++i) text += "<a>";
       return text;
     },
     false, nullptr},
    {"AttributesAtLimit", [] { return withAttributes(XmlSerializer::kMaxAttributes); }, true,
     [](const INode& root) {
       EXPECT_EQ(root.getAttributes().size(), std::size_t{XmlSerializer::kMaxAttributes});
     }},
    {"HundredThousandAttributes", [] { return withAttributes(100000); }, false, nullptr},
    {"FiftyMegabyteAttributeValue",
     [] { return "<a v='" + std::string(kFiftyMegabytes, 'x') + "'/>"; }, true,
     [](const INode& root) {
       EXPECT_EQ(textOf(root.getAttributeValue("v")), std::string(kFiftyMegabytes, 'x'));
     }},
    {"NulAfterRootEndsText", [] { return std::string("<a/>\0<b><b>", 11); }, true,
     [](const INode& root) { EXPECT_TRUE(root.getNodes().empty()); }},
    {"NulInsideElement", [] { return std::string("<a>x\0</a>", 9); }, false, nullptr},
    {"InvalidUtf8WithoutDeclaration", [] { return std::string("<a v=\"\xFF\xC3\">\x80\xC0</a>"); },
     true, [](const INode& root) { EXPECT_EQ(textOf(root.getAttributeValue("v")), "\xFF\xC3"); }},
    {"Utf8LeadByteSwallowsQuote", [] { return std::string("\xEF\xBB\xBF<a v=\"\xC3\"/>"); }, false,
     nullptr},
    {"Utf8LeadByteSwallowsEndTag", [] { return std::string("\xEF\xBB\xBF<a>\xC3</a>"); }, false,
     nullptr},
    {"Utf16LittleEndian", [] { return std::string("\xFF\xFE<\0a\0/\0>\0", 10); }, false, nullptr},
    {"Utf16BigEndian", [] { return std::string("\xFE\xFF\0<\0a\0/\0>", 10); }, false, nullptr},
    {"UnterminatedComment", [] { return std::string("<a><!-- x</a>"); }, false, nullptr},
    {"UnterminatedCdata", [] { return std::string("<a><![CDATA[x</a>"); }, false, nullptr},
    {"UnterminatedAttribute", [] { return std::string("<a v=\"x/>"); }, false, nullptr},
    {"UnterminatedCommentAfterRoot", [] { return std::string("<a/><!-- x"); }, true, nullptr},
    {"OnlyByteOrderMark", [] { return std::string("\xEF\xBB\xBF"); }, false, nullptr},
    {"ReferencePastUnicodeInLegacyText", [] { return std::string("<a v='&#x110000;'/>"); }, true,
     [](const INode& root) {
       EXPECT_EQ(textOf(root.getAttributeValue("v")), std::string(1, '\0'));
     }},
    {"ReferencePastUnicodeInUtf8",
     [] { return std::string("<?xml version='1.0'?><a v='&#x110000;' w='&#x200000;'/>"); }, true,
     [](const INode& root) {
       EXPECT_EQ(textOf(root.getAttributeValue("v")), "\xF4\x90\x80\x80");
       EXPECT_EQ(textOf(root.getAttributeValue("w")), "");
     }},
    {"ReferenceOverflowingItsCounter",
     [] { return std::string("<a v='&#99999999999999999999999999;'/>"); }, true,
     [](const INode& root) { EXPECT_EQ(textOf(root.getAttributeValue("v")).size(), 1u); }},
    {"ReferenceSkippingMarkup", [] { return std::string("<a>&#x\"<b>x1;</a>"); }, true,
     [](const INode& root) { EXPECT_TRUE(root.getNodes().empty()); }},
    // TinyXML stops at a top-level EF BF C0; what follows must not count.
    {"BomLikeTripleEndsTopLevel",
     [] { return "<?xml version='1.0'?><r/>\xEF\xBF\xC0" + nested(XmlSerializer::kMaxDepth + 1); },
     true, [](const INode& root) { EXPECT_EQ(root.getName(), "r"); }},
};

class HostileInputTest : public testing::TestWithParam<HostileInput> {};

TEST_P(HostileInputTest, GivesItsResult) {
  const HostileInput& input = GetParam();
  XmlSerializer serializer;
  int notifications = 0;
  serializer.connectNodeParsed([&notifications](const NodePtr&) { ++notifications; });
  ASSERT_EQ(serializer.parseData(input.make(), true), input.parsed);
  const NodePtr root = serializer.getDocumentNode();
  ASSERT_EQ(static_cast<bool>(root), input.parsed);
  if (!input.parsed) {
    EXPECT_EQ(notifications, 0);
    return;
  }
  if (input.expect != nullptr) input.expect(*root);
  // A good text read afterwards replaces everything.
  ASSERT_TRUE(serializer.parseData("<z/>", false));
  EXPECT_EQ(serializer.getDocumentNode()->getName(), "z");
}

INSTANTIATE_TEST_SUITE_P(Rows, HostileInputTest, testing::ValuesIn(kHostileInputs),
                         [](const testing::TestParamInfo<HostileInput>& row) {
                           return std::string(row.param.name);
                         });

// The tree held after a slot throws: the root, and each child of the root whose whole subtree
// was built before the throw. `a` has the children b, c (with d) and e.
TEST(ThrowingSlotTest, EveryNotificationCanThrowAndLeavesTheDocumentedState) {
  const std::string text = "<a x='1' y='2'><b/><c z='3'><d/></c><e/></a>";
  // The notifications are node:a attr:x attr:y node:b node:c attr:z node:d node:e.
  const char* const kTreeAfterThrowAt[] = {
      "a[x=1,y=2]",    "a[x=1,y=2]",    "a[x=1,y=2]",    "a[x=1,y=2]",
      "a[x=1,y=2](b)", "a[x=1,y=2](b)", "a[x=1,y=2](b)", "a[x=1,y=2](b,c[z=3](d))"};
  XmlSerializer serializer;
  int countdown = -1;
  auto maybeThrow = [&countdown] {
    if (countdown-- == 0) throw std::runtime_error("slot failed");
  };
  serializer.connectNodeParsed([&maybeThrow](const NodePtr&) { maybeThrow(); });
  serializer.connectAttributeParsed([&maybeThrow](const std::string&) { maybeThrow(); });
  for (int at = 0; at < 8; ++at) {
    SCOPED_TRACE(at);
    countdown = at;
    EXPECT_THROW(serializer.parseData(text, true), std::runtime_error);
    const NodePtr root = serializer.getDocumentNode();
    ASSERT_TRUE(root);
    EXPECT_EQ(render(root), kTreeAfterThrowAt[at]);
    EXPECT_EQ(textOf(root->getAttributeValue("y")), "2");
    if (at % 2 == 1) serializer.reset();  // else the next parse releases it
  }
  countdown = -1;
  ASSERT_TRUE(serializer.parseData(text, true));
  EXPECT_EQ(render(serializer.getDocumentNode()), "a[x=1,y=2](b,c[z=3](d),e)");
}

}  // namespace
}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv
