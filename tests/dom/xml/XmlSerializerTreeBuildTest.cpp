// What slots see of the tree build and do to it beside the slot table: a stop keeps the
// finished children of a node held, child lists hold exactly their children, and attributes
// added by slots change no notification.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <tolv/data/dom/xml/XmlSerializer.h>

#include "TestHelpers.h"

namespace {

using tolv::data::dom::NodePtr;
using tolv::data::dom::test::render;
using tolv::data::dom::test::textOf;
using tolv::data::dom::xml::XmlSerializer;
using Events = std::vector<std::string>;

// A node kept by a slot holds the children it had when the parse was stopped, and its
// document.
TEST(XmlSerializerStopTest, NodeKeptBeforeAStopKeepsItsFinishedChildren) {
  XmlSerializer serializer;
  NodePtr root;
  serializer.connectNodeParsed([&](const NodePtr& node) {
    if (!root) root = node;
    if (node->getName() == "d") serializer.reset();
  });
  EXPECT_FALSE(serializer.parseData("<a><b k='v'><c/></b><d/><e/></a>", true));
  EXPECT_FALSE(serializer.getDocumentNode());
  EXPECT_EQ(serializer.getLoadReport().description, "stopped by reset() from a slot");
  EXPECT_EQ(render(root), "a(b[k=v](c))");
  EXPECT_EQ(textOf(root->getNodes().front()->getAttributeValue("k")), "v");
  // A later parse works as ever.
  EXPECT_TRUE(serializer.parseData("<z/>", true));
}

// Every child list of a built tree holds its children and no spare room, whatever the shape.
void expectNoSpareRoom(const NodePtr& node) {
  EXPECT_EQ(node->getNodes().capacity(), node->getNodes().size()) << render(node);
  for (const NodePtr& child : node->getNodes()) expectNoSpareRoom(child);
}

TEST(XmlSerializerChildListTest, ListsHoldExactlyTheirChildren) {
  const char* const documents[] = {
      "<a/>",
      "<a><b/></a>",
      "<a>t<b/>u<!--c--><c><d/><e/></c>v<f><g><h/></g></f></a>",
      "<a><b><c><d><e/><f/></d><g/></c><h/></b><i/><j><k/></j></a>",
  };
  for (const bool emitSignals : {false, true}) {
    XmlSerializer serializer;
    for (const char* document : documents) {
      ASSERT_TRUE(serializer.parseData(document, emitSignals)) << document;
      expectNoSpareRoom(serializer.getDocumentNode());
    }
  }
}

// The first slot of a build may come in late: here the attribute slot hears d, the first
// element with an attribute, and connects a node slot, which adds a node to e while f is
// notified. The children c and d, built before any slot ran, keep their place before those
// built and added after; the lists reserved for all of them have no room to spare.
TEST(XmlSerializerChildListTest, SlotHeardLateKeepsTheOrderOfChildren) {
  XmlSerializer other;
  ASSERT_TRUE(other.parseData("<m/>", false));
  const NodePtr marker = other.getDocumentNode();
  XmlSerializer serializer;
  NodePtr e;
  bool connected = false;
  serializer.connectAttributeParsed([&](const std::string&) {
    if (connected) return;
    connected = true;
    serializer.connectNodeParsed([&](const NodePtr& node) {
      if (node->getName() == "e") e = node;
      if (node->getName() == "f") e->addNode(marker);
    });
  });
  ASSERT_TRUE(serializer.parseData("<a><b><c/><d k='1'/><e><f/></e><g/></b><h/></a>", true));
  const NodePtr root = serializer.getDocumentNode();
  EXPECT_EQ(render(root), "a(b(c,d[k=1],e(m,f),g),h)");
  expectNoSpareRoom(root);
}

// Attributes notified are those the element had when its node was made.
TEST(XmlSerializerAttributeTest, SlotsAddingAttributesChangeNoNotification) {
  XmlSerializer serializer;
  Events events;
  NodePtr current;
  int added = 0;
  serializer.connectNodeParsed([&](const NodePtr& node) {
    current = node;
    current->setAttributeValue("fromNodeSlot", std::string("v"));
    events.push_back("node:" + node->getName());
  });
  serializer.connectAttributeParsed([&](const std::string& name) {
    current->setAttributeValue("added" + std::to_string(++added), std::string("v"));
    events.push_back("attr:" + name);
  });
  ASSERT_TRUE(serializer.parseData("<a x='1' y='2'><b z='3'/></a>", true));
  EXPECT_EQ(events, (Events{"node:a", "attr:x", "attr:y", "node:b", "attr:z"}));
  EXPECT_EQ(textOf(serializer.getDocumentNode()->getAttributeValue("added2")), "v");
  EXPECT_EQ(serializer.getDocumentNode()->getAttributes().size(), 2U);
}

}  // namespace
