/*
 * Loads texts at, just past and far past the nesting and attribute limits, and checks the return
 * value, the report's status, the tree held and the number of notifications against each row. The
 * LimitCase rows feed one parameterized body, which measures the held tree with two recursive
 * walkers. A separate test takes the deepest accepted document through a load, a walk and a reset
 * on its own thread, which hands its verdict back through the thread argument.
 */
#include <tolv/data/dom/xml/XmlSerializer.h>

#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <cstddef>
#include <ostream>
#include <string>

#include "TestHelpers.h"

namespace {

using tolv::data::dom::NodePtr;
using tolv::data::dom::test::countElements;
using tolv::data::dom::test::nested;
using tolv::data::dom::test::repeat;
using tolv::data::dom::test::withAttributes;
using tolv::data::dom::xml::LoadStatus;
using tolv::data::dom::xml::XmlSerializer;

// The depth and attribute limits: a text at a limit loads whole and notifies every node, one
// past it is refused before TinyXML reads it, with nothing held or notified. The report's
// wording and place for the two are LoadReportTest's.
struct LimitCase {
  const char* name;
  std::string xml;
  LoadStatus status;
  int depth;           // of the tree held; 0 for none
  int mostAttributes;  // on one element of the tree held
  friend void PrintTo(const LimitCase& c, std::ostream* out) { *out << c.name; }
};

class XmlSerializerLimitTest : public ::testing::TestWithParam<LimitCase> {};

// The node itself counts as one level, so a leaf gives 1 and a root with one leaf child gives 2.
int depthOf(const NodePtr& node) {
  int deepest = 0;
  for (const NodePtr& child : node->getNodes()) deepest = std::max(deepest, depthOf(child));
  return deepest + 1;
}

// Takes the largest count on a single element, not the sum over the tree, since the limit applies
// per element.
int mostAttributesOf(const NodePtr& node) {
  auto most = static_cast<int>(node->getAttributes().size());
  for (const NodePtr& child : node->getNodes()) most = std::max(most, mostAttributesOf(child));
  return most;
}

TEST_P(XmlSerializerLimitTest, RefusesTextsOverTheLimits) {
  const LimitCase& c = GetParam();
  XmlSerializer serializer;
  int notified = 0;
  serializer.connectNodeParsed([&notified](const NodePtr&) { ++notified; });
  // A tree is held before the load under test, so a refusal that left it in place would show below
  // as a depth of 1 instead of 0. Passing false keeps this load out of the notified count.
  ASSERT_TRUE(serializer.parseData("<previous/>", false));
  // A text that is not well formed can still return true with its tree held: the row with nesting
  // inside a value expects one element with one attribute.
  EXPECT_EQ(serializer.parseData(c.xml, true),
            c.status == LoadStatus::kLoaded || c.status == LoadStatus::kNotWellFormed);
  EXPECT_EQ(static_cast<int>(serializer.getLoadReport().status), static_cast<int>(c.status));
  const NodePtr root = serializer.getDocumentNode();
  EXPECT_EQ(root ? depthOf(root) : 0, c.depth);
  EXPECT_EQ(root ? mostAttributesOf(root) : 0, c.mostAttributes);
  EXPECT_EQ(notified, root ? countElements(root) : 0);
}

constexpr int kDepth = XmlSerializer::kMaxDepth;
constexpr int kAttributes = XmlSerializer::kMaxAttributes;

// The leaf of an EmptyElement row is a level of its own: nested(kDepth - 1) around it makes kDepth
// levels, which loads, and nested(kDepth) makes one too many.
INSTANTIATE_TEST_SUITE_P(
    Cases, XmlSerializerLimitTest,
    ::testing::Values(
        LimitCase{"DepthAtTheLimit", nested(kDepth), LoadStatus::kLoaded, kDepth, 0},
        LimitCase{"DepthOnePast", nested(kDepth + 1), LoadStatus::kTooDeep, 0, 0},
        LimitCase{"DepthFarPast", nested(1000000), LoadStatus::kTooDeep, 0, 0},
        LimitCase{"OpenTagsFarPast", repeat("<a>", 1000000), LoadStatus::kTooDeep, 0, 0},
        LimitCase{"EmptyElementAtTheLimit", nested(kDepth - 1, "<leaf/>"), LoadStatus::kLoaded,
                  kDepth, 0},
        LimitCase{"EmptyElementOnePast", nested(kDepth, "<leaf/>"), LoadStatus::kTooDeep, 0, 0},
        LimitCase{"AttributesAtTheLimit", withAttributes(kAttributes), LoadStatus::kLoaded, 1,
                  kAttributes},
        LimitCase{"AttributesOnePast", withAttributes(kAttributes + 1),
                  LoadStatus::kTooManyAttributes, 0, 0},
        LimitCase{"HundredThousandAttributes", withAttributes(100000),
                  LoadStatus::kTooManyAttributes, 0, 0},
        LimitCase{"NestingInsideCommentsDoesNotCount", "<a><!--" + nested(kDepth + 5) + "--></a>",
                  LoadStatus::kLoaded, 1, 0},
        LimitCase{"NestingInsideValuesDoesNotCount", "<a v='" + nested(kDepth + 5) + "'/>",
                  LoadStatus::kNotWellFormed, 1, 1}),
    [](const ::testing::TestParamInfo<LimitCase>& row) { return row.param.name; });

// The deepest accepted document parses, notifies, is walked and released on a thread with a
// 256 KiB stack.
void* parseDeepestDocument(void* result) {
  XmlSerializer serializer;
  int nodes = 0;
  serializer.connectNodeParsed([&nodes](const NodePtr&) { ++nodes; });
  std::string xml;
  for (int i = 0; i < XmlSerializer::kMaxDepth; ++i) xml += "<e a='1' b='2'>text";
  for (int i = 0; i < XmlSerializer::kMaxDepth; ++i) xml += "</e>";
  bool ok = serializer.parseData(xml, true);
  int depth = 0;
  // The walk follows first children in a loop, so it takes no stack per level, and it leaves node
  // null at the end.
  for (NodePtr node = serializer.getDocumentNode(); node; ++depth) {
    ok = ok && node->getName() == "e" && node->getAttributes().size() == 2;
    node = node->getNodes().empty() ? NodePtr() : node->getNodes().front();
  }
  // The loop left node empty, so the tree is released here, still on this thread's small stack.
  serializer.reset();
  *static_cast<bool*>(result) =
      ok && nodes == XmlSerializer::kMaxDepth && depth == XmlSerializer::kMaxDepth;
  return nullptr;
}

TEST(XmlSerializerStackTest, DeepestDocumentFitsASmallThreadStack) {
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, std::size_t{256} * 1024), 0);
  pthread_t thread;
  bool ok = false;
  ASSERT_EQ(pthread_create(&thread, &attributes, parseDeepestDocument, &ok), 0);
  // ok lives on this test's stack, so the thread has to end before the value is read and the test
  // returns.
  ASSERT_EQ(pthread_join(thread, nullptr), 0);
  pthread_attr_destroy(&attributes);
  EXPECT_TRUE(ok);
}

}  // namespace
