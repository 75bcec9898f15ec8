// The trees the serializer builds, the notifications it fires, and its state from parse to
// parse.
#include <tolv/data/dom/xml/XmlSerializer.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "NotificationRecorder.h"
#include "TestHelpers.h"

namespace {

using tolv::data::dom::NodePtr;
using tolv::data::dom::test::NotificationRecorder;
using tolv::data::dom::test::render;
using tolv::data::dom::test::textOf;
using tolv::data::dom::xml::XmlSerializer;

// Feeds short XML texts to one serializer at a time and compares the tree, the notifications and
// the state left behind with what is expected. The table of documents runs through two tests, one
// parsing with notifications on and one with them off, so both ways must build the same tree. The
// single tests after it look at what a slot sees in mid-parse, at name and version, at failure and
// reset, and at trees that outlive their serializer. Trees are compared as rendered text, events
// as a list of strings in firing order.
const std::string kDataDir = TOLV_DATA_TEST_DATA_DIR;

// A null handle is what counts as empty here. The check does not end the calling test, which goes
// on to its next step.
void expectEmpty(const XmlSerializer& serializer) { EXPECT_FALSE(serializer.getDocumentNode()); }

// Texts that load; those that fail, with their reports, are LoadReportTest's table.
struct DocumentCase {
  const char* name;
  // A std::string and not a C string, so that a case can carry bytes beyond a NUL.
  std::string xml;
  // Written as name[attributes](children). Attributes stand sorted by name here, while events keep
  // document order: <a z='1' b='2'> gives a[b=2,z=1] but attr:z before attr:b.
  std::string tree;
  std::vector<std::string> events;
  // GoogleTest finds this through argument-dependent lookup and prints the case's name instead of
  // the bytes of the struct.
  friend void PrintTo(const DocumentCase& c, std::ostream* out) { *out << c.name; }
};

class XmlSerializerDocumentTest : public ::testing::TestWithParam<DocumentCase> {};

TEST_P(XmlSerializerDocumentTest, BuildsTheTreeAndFiresInDocumentOrder) {
  const DocumentCase& c = GetParam();
  XmlSerializer serializer;
  NotificationRecorder recorder(serializer);
  // Leaves a tree for the next parse to replace. The recorder is already connected, so an event
  // fired by this quiet parse would show up as an extra entry at the front of the list.
  ASSERT_TRUE(serializer.parseData("<previous/>", false));
  EXPECT_TRUE(serializer.parseData(c.xml, true));
  EXPECT_EQ(render(serializer.getDocumentNode()), c.tree);
  EXPECT_EQ(recorder.events, c.events);
}

TEST_P(XmlSerializerDocumentTest, QuietParseBuildsTheSameTree) {
  const DocumentCase& c = GetParam();
  XmlSerializer serializer;
  NotificationRecorder recorder(serializer);
  EXPECT_TRUE(serializer.parseData(c.xml, false));
  EXPECT_EQ(render(serializer.getDocumentNode()), c.tree);
  // The recorder was connected before the parse, so an empty list shows that the false argument
  // kept the slots from being called.
  EXPECT_TRUE(recorder.events.empty());
}

using Events = std::vector<std::string>;

// In InternalSubset the b element is written without attributes: x=d comes from the ATTLIST
// default and is notified like a written one. The last row gives its length, 8, for the four bytes
// of <a/>, the NUL and three <; without it the string would end at the NUL and the row would test
// nothing beyond EmptyRoot. Row names become part of the test names, so they must be unique and
// hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, XmlSerializerDocumentTest,
    ::testing::Values(
        DocumentCase{"NestedElements", "<a x='1' y='2'><b/><c><d/></c></a>", "a[x=1,y=2](b,c(d))",
                     Events{"node:a", "attr:x", "attr:y", "node:b", "node:c", "node:d"}},
        DocumentCase{"AttributesFireInDocumentOrder", "<a z='1' b='2'><c k='v'/></a>",
                     "a[b=2,z=1](c[k=v])",
                     Events{"node:a", "attr:z", "attr:b", "node:c", "attr:k"}},
        DocumentCase{"OnlyElementsBecomeNodes",
                     "<?xml version='1.0'?><!-- c --><?pi x?><a>text<!-- c --><b/><?pi?>tail"
                     "<![CDATA[<x/>]]></a><!-- after -->",
                     "a(b)", Events{"node:a", "node:b"}},
        DocumentCase{"EmptyRoot", "<a/>", "a", Events{"node:a"}},
        DocumentCase{"RootWithTextOnly", "<a>text</a>", "a", Events{"node:a"}},
        DocumentCase{"DeclarationThenRoot", "<?xml version='1.0'?><a/>", "a", Events{"node:a"}},
        DocumentCase{"RepeatedChildNames", "<a><b i='1'/><b i='2'/></a>", "a(b[i=1],b[i=2])",
                     Events{"node:a", "node:b", "attr:i", "node:b", "attr:i"}},
        DocumentCase{"EntitiesInValues", "<a v='&lt;&amp;&#65;&#x42;&quot;'/>", "a[v=<&AB\"]",
                     Events{"node:a", "attr:v"}},
        DocumentCase{"UnknownEntityLosesItsAmpersand", "<a v='&nbsp;x'/>", "a[v=nbsp;x]",
                     Events{"node:a", "attr:v"}},
        DocumentCase{"InternalSubset",
                     "<!DOCTYPE a [<!ELEMENT a (b)> <!ATTLIST b x CDATA 'd'>]><a><b/></a>",
                     "a(b[x=d])", Events{"node:a", "node:b", "attr:x"}},
        DocumentCase{"TextAfterTheRootIsIgnored", "<a/>junk", "a", Events{"node:a"}},
        DocumentCase{"SecondTopLevelElementIsNoChild", "<a/><b/>", "a", Events{"node:a"}},
        DocumentCase{"TextEndsAtItsFirstNul", std::string("<a/>\0<<<", 8), "a", Events{"node:a"}}),
    [](const ::testing::TestParamInfo<DocumentCase>& row) { return row.param.name; });

TEST(XmlSerializerTest, NodeFiresWithAttributesFilledBeforeItIsAttached) {
  XmlSerializer serializer;
  std::vector<std::string> seen;
  // Each entry is the name, the node's attribute count, its child count and the root's child
  // count. The root must already be reachable through getDocumentNode() when its own notification
  // fires, as it is dereferenced here.
  serializer.connectNodeParsed([&](const NodePtr& node) {
    const NodePtr root = serializer.getDocumentNode();
    seen.push_back(node->getName() + ":" + std::to_string(node->getAttributes().size()) + ":" +
                   std::to_string(node->getNodes().size()) + ":" +
                   std::to_string(root->getNodes().size()));
  });
  ASSERT_TRUE(serializer.parseData("<a k='1'><b x='1' y='2'><c/></b></a>", true));
  // b:2:0:0 shows both attributes present while the root has no child yet. The root still has none
  // when c fires, so b is not attached before its own child is notified.
  EXPECT_EQ(seen, (std::vector<std::string>{"a:1:0:0", "b:2:0:0", "c:0:0:0"}));
}

TEST(XmlSerializerTest, SlotsConnectedDuringAParseFireForLaterNodes) {
  XmlSerializer serializer;
  std::vector<std::string> late;
  bool connected = false;
  // The slot runs for a before a's attributes are notified, so the slot it connects still hears x.
  // Without the flag, b would connect a second one and y would be recorded twice.
  serializer.connectNodeParsed([&](const NodePtr&) {
    if (connected) return;
    connected = true;
    serializer.connectAttributeParsed([&](const std::string& name) { late.push_back(name); });
  });
  ASSERT_TRUE(serializer.parseData("<a x='1'><b y='2'/></a>", true));
  EXPECT_EQ(late, (std::vector<std::string>{"x", "y"}));
}

// Each signal fires alone, whether or not the other one has a slot.
TEST(XmlSerializerTest, EitherSignalFiresWithoutTheOther) {
  const std::string text = "<a x='1'><b y='2'/></a>";
  XmlSerializer attributesOnly;
  std::vector<std::string> names;
  attributesOnly.connectAttributeParsed([&](const std::string& name) { names.push_back(name); });
  ASSERT_TRUE(attributesOnly.parseData(text, true));
  EXPECT_EQ(names, (std::vector<std::string>{"x", "y"}));
  XmlSerializer nodesOnly;
  std::vector<std::string> nodes;
  nodesOnly.connectNodeParsed([&](const NodePtr& node) { nodes.push_back(node->getName()); });
  ASSERT_TRUE(nodesOnly.parseData(text, true));
  EXPECT_EQ(nodes, (std::vector<std::string>{"a", "b"}));
}

// The serializer of this release is 0.1.0: raising project(VERSION) must be a decision.
TEST(XmlSerializerTest, ReleaseIsZeroOneZero) {
  const tolv::Version version = XmlSerializer().getVersion();
  // The numbers are literals on purpose: a comparison with the version macros, as in the next
  // test, would follow a raise without failing.
  EXPECT_EQ((std::vector<int>{version.major, version.minor, version.patch}),
            (std::vector<int>{0, 1, 0}));
}

TEST(XmlSerializerTest, NameAndVersionInEveryState) {
  XmlSerializer serializer;
  // Holds the serializer by reference, so each call asks the same object in its current state:
  // new, loaded, failed, then reset.
  const auto check = [&serializer] {
    EXPECT_EQ(serializer.getName(), "tolv.data.dom.xml.tinyxml");
    const tolv::Version version = serializer.getVersion();
    EXPECT_EQ(version.major, TOLV_DATA_VERSION_MAJOR);
    EXPECT_EQ(version.minor, TOLV_DATA_VERSION_MINOR);
    EXPECT_EQ(version.patch, TOLV_DATA_VERSION_PATCH);
  };
  check();
  ASSERT_TRUE(serializer.parseData("<a/>", false));
  check();
  // The unclosed element makes the parse fail, which is the state the next check needs.
  ASSERT_FALSE(serializer.parseData("<a>", false));
  check();
  serializer.reset();
  check();
}

TEST(XmlSerializerTest, FailureReleasesAnEarlierTree) {
  XmlSerializer serializer;
  // A tree is loaded again before each way of losing it, so that the empty result shows a release
  // and not a serializer that held nothing to begin with.
  ASSERT_TRUE(serializer.parseData("<a/>", false));
  // A comment alone is well formed but has no root element, and that counts as a failure.
  EXPECT_FALSE(serializer.parseData("<!-- only -->", false));
  expectEmpty(serializer);
  ASSERT_TRUE(serializer.parseData("<a/>", false));
  EXPECT_FALSE(serializer.parse(kDataDir + "/does-not-exist.xml", false));
  expectEmpty(serializer);
  ASSERT_TRUE(serializer.parseData("<a/>", false));
  serializer.reset();
  expectEmpty(serializer);
  // Resetting an already empty serializer must do no harm: the parse that follows still has to
  // load.
  serializer.reset();
  ASSERT_TRUE(serializer.parseData("<b/>", false));
  EXPECT_EQ(render(serializer.getDocumentNode()), "b");
}

// Nodes share ownership of their document, so a tree held by a client stays whole and
// writable after the serializer lets go of it.
TEST(XmlSerializerTest, HeldTreeOutlivesResetReparseAndSerializer) {
  // Declared outside the block, so that it is still held when the serializer is destroyed at the
  // closing brace.
  NodePtr kept;
  {
    XmlSerializer serializer;
    ASSERT_TRUE(serializer.parseData("<a id='1'><b name='x'/></a>", false));
    kept = serializer.getDocumentNode();
    serializer.reset();
    ASSERT_TRUE(serializer.parseData("<other/>", false));
    NodePtr second = serializer.getDocumentNode();
    ASSERT_TRUE(serializer.parseData("<third/>", false));
    // The third parse has replaced the serializer's tree by now, so second alone keeps this one.
    EXPECT_EQ(render(second), "other");
  }
  EXPECT_EQ(render(kept), "a[id=1](b[name=x])");
  EXPECT_EQ(textOf(kept->getAttributeValue("id")), "1");
  NodePtr child = kept->getNodeByName("b");
  // Drops the root handle after the child was fetched. From here on child is the only handle the
  // test holds, and the writes below need the document to live through it.
  kept.reset();
  child->setName("renamed");
  child->setAttributeValue("name", std::string("y"));
  EXPECT_EQ(child->getName(), "renamed");
  EXPECT_EQ(textOf(child->getAttributeValue("name")), "y");
}

}  // namespace
