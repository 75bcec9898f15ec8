/*
 * Pins down what users of the shared types depend on: the index of each ValueType alternative, how
 * the null value compares and prints, the ownership rules of SharedPtr, and the memory layout of
 * Version. The pointer tests use a node that reports its destruction through an int owned by the
 * test, so they can tell exactly when the last handle lets go.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <sstream>
#include <string>

#include <tolv/base/SharedPtr.h>
#include <tolv/base/Version.h>
#include <tolv/data/dom/INode.h>

namespace {

using tolv::SharedPtr;
using tolv::data::dom::INode;
using tolv::data::dom::NodePtr;

// Callers compare which() with kTextIndex before they read the string, so inserting or moving an
// alternative would break them. The casts select each alternative by its exact type.
TEST(ValueTypeTest, AlternativesKeepTheirIndex) {
  EXPECT_EQ(INode::ValueType(std::string("x")).which(), 7);
  EXPECT_EQ(INode::ValueType(INode::NullType()).which(), 8);
  EXPECT_EQ(INode::ValueType(static_cast<unsigned char>(1)).which(), 0);
  EXPECT_EQ(INode::ValueType(static_cast<signed char>(1)).which(), 1);
  EXPECT_EQ(INode::ValueType(static_cast<unsigned short>(1)).which(), 2);
  EXPECT_EQ(INode::ValueType(static_cast<short>(1)).which(), 3);
  EXPECT_EQ(INode::ValueType(1u).which(), 4);
  EXPECT_EQ(INode::ValueType(1).which(), 5);
  EXPECT_EQ(INode::ValueType(1.0f).which(), 6);
  EXPECT_EQ(INode::kTextIndex, 7);
  EXPECT_EQ(INode::kNullIndex, 8);
}

TEST(ValueTypeTest, NullTypeComparesEqualAndStreamsAsNull) {
  EXPECT_EQ(INode::ValueType(INode::NullType()), INode::ValueType(INode::NullType()));
  // Both sides would print as "(null)", yet they differ because they hold different alternatives.
  EXPECT_FALSE(INode::ValueType(INode::NullType()) == INode::ValueType(std::string("(null)")));
  std::ostringstream out;
  out << INode::ValueType(INode::NullType()) << ' ' << INode::ValueType(std::string("10"));
  EXPECT_EQ(out.str(), "(null) 10");
}

// A node that counts its destructions; its destructor is not virtual, like INode's.
class CountingNode final : public INode {
 public:
  // The int must outlive the node, so the tests declare it before any handle.
  explicit CountingNode(int* destroyed) : destroyed_(destroyed) {}
  CountingNode(const CountingNode&) = delete;
  CountingNode& operator=(const CountingNode&) = delete;
  ~CountingNode() { ++*destroyed_; }

  void addNode(NodePtr) override {}
  NodePtr getNodeByName(const std::string&) const override { return NodePtr(); }
  NodePtr getNodeById(const std::string&) const override { return NodePtr(); }
  const NodeList& getNodes() const override { return nodes_; }
  std::string getName() const override { return "counting"; }
  void setName(const std::string&) override {}
  const AttributeMap& getAttributes() const override { return attributes_; }
  ValueType getAttributeValue(const std::string&) const override { return NullType(); }
  void setAttributeValue(const std::string&, const ValueType&) override {}

 private:
  int* destroyed_;
  NodeList nodes_;
  AttributeMap attributes_;
};

TEST(SharedPtrTest, ConcreteHandleConvertsToNodePtrSharingOneCount) {
  int destroyed = 0;
  SharedPtr<CountingNode> concrete(new CountingNode(&destroyed));
  // After concrete.reset() only a handle to INode is left. The counting destructor must still run,
  // so deletion has to go by the type the first handle was created with.
  NodePtr node = concrete;
  EXPECT_EQ(concrete.use_count(), 2);
  EXPECT_EQ(node.get(), concrete.get());
  concrete.reset();
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(node->getName(), "counting");
  node.reset();
  EXPECT_EQ(destroyed, 1);
}

TEST(SharedPtrTest, NodeLivesUntilTheLastCopyIsGone) {
  int destroyed = 0;
  // The temporary handle is gone after this statement, which leaves `first` as the only owner.
  NodePtr first = SharedPtr<CountingNode>(new CountingNode(&destroyed));
  NodePtr second = first;
  first.reset();
  EXPECT_EQ(destroyed, 0);
  EXPECT_TRUE(second);
  second.reset();
  EXPECT_EQ(destroyed, 1);
  EXPECT_FALSE(NodePtr());
}

// Version is three 16-bit numbers in the order major, minor, patch.
static_assert(sizeof(tolv::Version) == 6, "three 16-bit numbers");
// The size alone would still be 6 if two members were swapped; the offsets catch that.
static_assert(offsetof(tolv::Version, major) == 0 && offsetof(tolv::Version, minor) == 2 &&
                  offsetof(tolv::Version, patch) == 4,
              "major, minor, patch");

}  // namespace
