/*
 * Checks getNodesByName() on a parent whose children have repeated, differently cased, empty and
 * NUL-holding names. Each match is translated back into its position among the children, so a case
 * is just a query and a list of indices. Separate checks cover an empty handle and a node without
 * children.
 */
#include <tolv/data/dom/INode.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "TestHelpers.h"

namespace {

using tolv::data::dom::getNodesByName;
using tolv::data::dom::INode;
using tolv::data::dom::NodePtr;
using tolv::data::dom::test::PlainNode;

// A parent with the children b, c, b, B, "b\0x", "" and b, where the first c holds a b of its
// own: only direct children count.
NodePtr parentOfNamedChildren() {
  NodePtr parent = PlainNode::make("p");
  // The explicit length 3 keeps the byte after the NUL; built from a plain literal the name would
  // end at "b" and add another match.
  for (const std::string& name :
       {std::string("b"), std::string("c"), std::string("b"), std::string("B"),
        std::string("b\0x", 3), std::string(), std::string("b")}) {
    parent->addNode(PlainNode::make(name));
  }
  parent->getNodes()[1]->addNode(PlainNode::make("b"));
  return parent;
}

struct NodesByNameCase {
  const char* name;
  std::string query;
  std::vector<std::size_t> children;  // Indices into the parent's children, in order.
  friend void PrintTo(const NodesByNameCase& c, std::ostream* out) { *out << c.name; }
};

class NodesByNameTest : public testing::TestWithParam<NodesByNameCase> {};

TEST_P(NodesByNameTest, GivesEveryDirectChildOfThatNameInOrder) {
  const NodePtr parent = parentOfNamedChildren();
  const INode::NodeList found = getNodesByName(parent, GetParam().query);
  std::vector<std::size_t> indices;
  for (const NodePtr& node : found) {
    for (std::size_t i = 0; i < parent->getNodes().size(); ++i) {
      // Names repeat, so a match is identified by its address. Indices are collected in the order
      // of `found`, which makes the comparison below check order too.
      if (parent->getNodes()[i].get() == node.get()) indices.push_back(i);
    }
  }
  EXPECT_EQ(indices, GetParam().children);
  // A node from deeper down adds no index. If the b under c were returned, `found` would hold 4
  // nodes against 3 indices.
  EXPECT_EQ(found.size(), indices.size()) << "a match that is no direct child";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NodesByNameTest,
    testing::Values(NodesByNameCase{"EveryMatch", "b", {0, 2, 6}},
                    NodesByNameCase{"CaseMatters", "B", {3}},
                    NodesByNameCase{"NulIsAByteOfTheName", std::string("b\0x", 3), {4}},
                    NodesByNameCase{"EmptyNameFindsTheNamelessChild", "", {5}},
                    NodesByNameCase{"OneMatch", "c", {1}}, NodesByNameCase{"NoMatch", "x", {}},
                    NodesByNameCase{"PrefixIsNoMatch", "bb", {}}),
    [](const testing::TestParamInfo<NodesByNameCase>& row) { return row.param.name; });

TEST(NodesByNameEdgeTest, EmptyHandleAndChildlessNodeGiveNothing) {
  EXPECT_TRUE(getNodesByName(NodePtr(), "b").empty());
  // The node's own name equals the query, but only its children are searched.
  EXPECT_TRUE(getNodesByName(PlainNode::make("b"), "b").empty());
}

}  // namespace
