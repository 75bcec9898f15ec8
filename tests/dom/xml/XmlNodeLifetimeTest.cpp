#include <tolv/data/dom/xml/XmlNode.h>
#include <tolv/data/dom/xml/XmlSerializer.h>

#include <gtest/gtest.h>
#include <pthread.h>
#include <tinyxml.h>

#include <algorithm>
#include <boost/weak_ptr.hpp>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "ElementNodes.h"
#include "FailingAllocations.h"
#include "TestHelpers.h"

namespace {

using tolv::data::dom::INode;
using tolv::data::dom::NodePtr;
using tolv::data::dom::test::nodeFor;
using tolv::data::dom::test::TestNode;
using tolv::data::dom::test::textOf;
using tolv::data::dom::xml::XmlNode;
using tolv::data::dom::xml::XmlSerializer;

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

// An allocation that fails while a serializer's node makes its map passes std::bad_alloc
// out of the call that wanted the map, and leaves nothing half made: the element is as it
// was, and the next call makes the whole map. A value of 64 KiB is the one allocation that
// fails. The root and the nodes below it are made apart, so both are tried.
TEST(XmlNodeLifetimeTest, MapThatCannotBeMadeIsMadeByTheNextCall) {
  constexpr std::size_t kLarge = std::size_t{64} * 1024;
  const std::string large(kLarge, 'v');
  const std::string element = "<a w='1' v='" + large + "' b='2'/>";
  const struct {
    const char* name;
    std::string text;
    bool child;
  } kPlaces[] = {{"the root", element, false}, {"a child", "<r>" + element + "</r>", true}};
  for (const auto& place : kPlaces) {
    SCOPED_TRACE(place.name);
    XmlSerializer serializer;
    ASSERT_TRUE(serializer.parseData(place.text, false));
    const NodePtr root = serializer.getDocumentNode();
    const NodePtr node = place.child ? root->getNodes().at(0) : root;
    int failures = 0;
    {
      const FailingAllocations failing(kLarge);
      EXPECT_THROW(node->getAttributes(), std::bad_alloc);
      EXPECT_THROW(node->setAttributeValue("w", std::string("changed")), std::bad_alloc);
      failures = failing.failures();
    }
    EXPECT_EQ(failures, 2);
    EXPECT_EQ(textOf(node->getAttributeValue("w")), "1");
    const INode::AttributeMap& map = node->getAttributes();
    ASSERT_EQ(map.size(), 3u);
    EXPECT_EQ(textOf(map.find("b")->second), "2");
    EXPECT_EQ(textOf(map.find("v")->second), large);
    EXPECT_EQ(textOf(map.find("w")->second), "1");
  }
}

// The nodes of a large tree share blocks of memory, many to a block. However few of them a
// client keeps, and wherever they stand, each stays whole once the serializer and the rest of
// the tree are gone, and the others go at once, whichever order the kept ones are released in.
TEST(XmlNodeLifetimeTest, KeptNodesOfALargeTreeOutliveTheRest) {
  constexpr std::size_t kRecords = 3000;
  std::string text = "<root>";
  for (std::size_t i = 0; i < kRecords; ++i) {
    text += "<e i='" + std::to_string(i) + "'><c/></e>";
  }
  text += "</root>";
  const struct {
    const char* name;
    std::size_t step;
    bool lastFirst;
  } kKeeps[] = {{"every record", 1, false},
                {"every 97th", 97, false},
                {"every 97th, the last released first", 97, true},
                {"the last alone", kRecords - 1, false}};
  for (const auto& keep : kKeeps) {
    SCOPED_TRACE(keep.name);
    std::vector<std::pair<std::size_t, NodePtr>> kept;
    std::vector<boost::weak_ptr<INode>> dropped;
    {
      XmlSerializer serializer;
      ASSERT_TRUE(serializer.parseData(text, false));
      const INode::NodeList& records = serializer.getDocumentNode()->getNodes();
      ASSERT_EQ(records.size(), kRecords);
      for (std::size_t i = 0; i < records.size(); ++i) {
        if (i % keep.step == 0 || i + 1 == records.size()) {
          kept.emplace_back(i, records[i]);
        } else {
          dropped.emplace_back(records[i]);
        }
      }
    }
    for (const boost::weak_ptr<INode>& node : dropped) EXPECT_TRUE(node.expired());
    if (keep.lastFirst) std::reverse(kept.begin(), kept.end());
    for (auto& [index, node] : kept) {
      ASSERT_EQ(node.use_count(), 1);
      EXPECT_EQ(node->getName(), "e");
      EXPECT_EQ(textOf(node->getAttributes().find("i")->second), std::to_string(index));
      ASSERT_EQ(node->getNodes().size(), 1u);
      EXPECT_EQ(node->getNodes().front()->getName(), "c");
      node.reset();
    }
  }
}

// The count of a map not yet made is taken from the element and makes nothing; once the map
// is made the count is its size, which shows the attributes as they were when it was made.
TEST(XmlNodeLifetimeTest, AttributeCountMakesNoMap) {
  constexpr std::size_t kLarge = std::size_t{64} * 1024;
  XmlSerializer serializer;
  ASSERT_TRUE(serializer.parseData(
      "<r><a w='1' v='" + std::string(kLarge, 'v') + "' b='2'/><none/></r>", false));
  const NodePtr root = serializer.getDocumentNode();
  const auto& a = dynamic_cast<const XmlNode&>(*root->getNodes()[0]);
  const auto& none = dynamic_cast<const XmlNode&>(*root->getNodes()[1]);
  {
    const FailingAllocations failing(1);
    EXPECT_EQ(a.getAttributeCount(), 3U);
    EXPECT_EQ(none.getAttributeCount(), 0U);
    EXPECT_EQ(failing.failures(), 0);
  }
  EXPECT_EQ(a.getAttributes().size(), 3U);
  root->getNodes()[0]->setAttributeValue("added", std::string("x"));
  EXPECT_EQ(a.getAttributeCount(), a.getAttributes().size());
}

}  // namespace
