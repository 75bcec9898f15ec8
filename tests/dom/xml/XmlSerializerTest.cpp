#include <tolv/data/dom/xml/XmlSerializer.h>

#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "FailingAllocations.h"
#include "NotificationRecorder.h"
#include "TestHelpers.h"

namespace {

using tolv::data::dom::INode;
using tolv::data::dom::NodePtr;
using tolv::data::dom::test::countElements;
using tolv::data::dom::test::nested;
using tolv::data::dom::test::NotificationRecorder;
using tolv::data::dom::test::render;
using tolv::data::dom::test::repeat;
using tolv::data::dom::test::textOf;
using tolv::data::dom::test::withAttributes;
using tolv::data::dom::xml::LoadStatus;
using tolv::data::dom::xml::XmlNode;
using tolv::data::dom::xml::XmlSerializer;

const std::string kDataDir = TOLV_DATA_TEST_DATA_DIR;

void expectEmpty(const XmlSerializer& serializer) { EXPECT_FALSE(serializer.getDocumentNode()); }

// Texts that load; those that fail, with their reports, are LoadReportTest's table.
struct DocumentCase {
  const char* name;
  std::string xml;
  std::string tree;
  std::vector<std::string> events;
  friend void PrintTo(const DocumentCase& c, std::ostream* out) { *out << c.name; }
};

class XmlSerializerDocumentTest : public ::testing::TestWithParam<DocumentCase> {};

TEST_P(XmlSerializerDocumentTest, BuildsTheTreeAndFiresInDocumentOrder) {
  const DocumentCase& c = GetParam();
  XmlSerializer serializer;
  NotificationRecorder recorder(serializer);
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
  EXPECT_TRUE(recorder.events.empty());
}

using Events = std::vector<std::string>;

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
  serializer.connectNodeParsed([&](const NodePtr& node) {
    const NodePtr root = serializer.getDocumentNode();
    seen.push_back(node->getName() + ":" + std::to_string(node->getAttributes().size()) + ":" +
                   std::to_string(node->getNodes().size()) + ":" +
                   std::to_string(root->getNodes().size()));
  });
  ASSERT_TRUE(serializer.parseData("<a k='1'><b x='1' y='2'><c/></b></a>", true));
  EXPECT_EQ(seen, (std::vector<std::string>{"a:1:0:0", "b:2:0:0", "c:0:0:0"}));
}

TEST(XmlSerializerTest, SlotsConnectedDuringAParseFireForLaterNodes) {
  XmlSerializer serializer;
  std::vector<std::string> late;
  bool connected = false;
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
  EXPECT_EQ((std::vector<int>{version.major, version.minor, version.patch}),
            (std::vector<int>{0, 1, 0}));
}

TEST(XmlSerializerTest, NameAndVersionInEveryState) {
  XmlSerializer serializer;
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
  ASSERT_FALSE(serializer.parseData("<a>", false));
  check();
  serializer.reset();
  check();
}

TEST(XmlSerializerTest, FailureReleasesAnEarlierTree) {
  XmlSerializer serializer;
  ASSERT_TRUE(serializer.parseData("<a/>", false));
  EXPECT_FALSE(serializer.parseData("<!-- only -->", false));
  expectEmpty(serializer);
  ASSERT_TRUE(serializer.parseData("<a/>", false));
  EXPECT_FALSE(serializer.parse(kDataDir + "/does-not-exist.xml", false));
  expectEmpty(serializer);
  ASSERT_TRUE(serializer.parseData("<a/>", false));
  serializer.reset();
  expectEmpty(serializer);
  serializer.reset();
  ASSERT_TRUE(serializer.parseData("<b/>", false));
  EXPECT_EQ(render(serializer.getDocumentNode()), "b");
}

// Nodes share ownership of their document, so a tree held by a client stays whole and
// writable after the serializer lets go of it.
TEST(XmlSerializerTest, HeldTreeOutlivesResetReparseAndSerializer) {
  NodePtr kept;
  {
    XmlSerializer serializer;
    ASSERT_TRUE(serializer.parseData("<a id='1'><b name='x'/></a>", false));
    kept = serializer.getDocumentNode();
    serializer.reset();
    ASSERT_TRUE(serializer.parseData("<other/>", false));
    NodePtr second = serializer.getDocumentNode();
    ASSERT_TRUE(serializer.parseData("<third/>", false));
    EXPECT_EQ(render(second), "other");
  }
  EXPECT_EQ(render(kept), "a[id=1](b[name=x])");
  EXPECT_EQ(textOf(kept->getAttributeValue("id")), "1");
  NodePtr child = kept->getNodeByName("b");
  kept.reset();
  child->setName("renamed");
  child->setAttributeValue("name", std::string("y"));
  EXPECT_EQ(child->getName(), "renamed");
  EXPECT_EQ(textOf(child->getAttributeValue("name")), "y");
}

// A node's attribute map shows the attributes its element had when the node was made, in
// whatever order the calls that could change or share the element come before it is first
// read. Each row starts from the tree of kMapText, with e and f not yet read, and renders the
// nodes it reads in the order it reads them, the one a fault would show first.
struct MapSequenceCase {
  const char* name;
  std::function<std::string(std::unique_ptr<XmlSerializer>*, const NodePtr& e, const NodePtr& f)>
      calls;
  std::string maps;
  friend void PrintTo(const MapSequenceCase& c, std::ostream* out) { *out << c.name; }
};

const char* const kMapText = "<r><e z='26' a='1'/><f y='25' b='2'/></r>";

XmlNode& asXmlNode(const NodePtr& node) { return dynamic_cast<XmlNode&>(*node); }

class XmlSerializerMapSequenceTest : public ::testing::TestWithParam<MapSequenceCase> {};

TEST_P(XmlSerializerMapSequenceTest, MapShowsTheAttributesAsWritten) {
  auto serializer = std::make_unique<XmlSerializer>();
  ASSERT_TRUE(serializer->parseData(kMapText, false));
  const NodePtr root = serializer->getDocumentNode();
  EXPECT_EQ(GetParam().calls(&serializer, root->getNodes()[0], root->getNodes()[1]),
            GetParam().maps);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, XmlSerializerMapSequenceTest,
    ::testing::Values(
        MapSequenceCase{"SetterBeforeTheFirstRead",
                        [](std::unique_ptr<XmlSerializer>*, const NodePtr& e, const NodePtr&) {
                          e->setAttributeValue("a", std::string("changed"));
                          e->setAttributeValue("b", std::string("added"));
                          return render(e) + " " + textOf(e->getAttributeValue("a"));
                        },
                        "e[a=1,z=26] changed"},
        MapSequenceCase{"CopyOfAnUnreadNodeThenSetterOnTheCopy",
                        [](std::unique_ptr<XmlSerializer>*, const NodePtr& e, const NodePtr&) {
                          XmlNode copy(asXmlNode(e));
                          copy.setAttributeValue("b", std::string("added"));
                          return render(e) + " " + render(copy);
                        },
                        "e[a=1,z=26] e[a=1,z=26]"},
        MapSequenceCase{"CopyOfAnUnreadNodeThenSetterOnTheOriginal",
                        [](std::unique_ptr<XmlSerializer>*, const NodePtr& e, const NodePtr&) {
                          XmlNode copy(asXmlNode(e));
                          e->setAttributeValue("b", std::string("added"));
                          return render(copy) + " " + render(e);
                        },
                        "e[a=1,z=26] e[a=1,z=26]"},
        MapSequenceCase{"AssignmentBetweenUnreadNodesThenSetter",
                        [](std::unique_ptr<XmlSerializer>*, const NodePtr& e, const NodePtr& f) {
                          asXmlNode(e) = asXmlNode(f);
                          e->setAttributeValue("c", std::string("added"));
                          return render(e) + " " + render(f);
                        },
                        "f[b=2,y=25] f[b=2,y=25]"},
        MapSequenceCase{"AssignmentOntoAReadNodeKeepsItsMap",
                        [](std::unique_ptr<XmlSerializer>*, const NodePtr& e, const NodePtr& f) {
                          const INode::AttributeMap& held = e->getAttributes();
                          asXmlNode(e) = asXmlNode(f);
                          e->setAttributeValue("c", std::string("added"));
                          const bool kept = &e->getAttributes() == &held;
                          return render(e) + (kept ? " kept " : " moved ") + render(f);
                        },
                        "f[b=2,y=25] kept f[b=2,y=25]"},
        MapSequenceCase{
            "SlotReadsTheMapThenSets",
            [](std::unique_ptr<XmlSerializer>* serializer, const NodePtr&, const NodePtr&) {
              std::string seen;
              (*serializer)->connectNodeParsed([&seen](const NodePtr& node) {
                seen += render(*node) + " ";
                node->setAttributeValue("late", std::string("v"));
              });
              EXPECT_TRUE((*serializer)->parseData(kMapText, true));
              return seen + render((*serializer)->getDocumentNode());
            },
            "r e[a=1,z=26] f[b=2,y=25] r(e[a=1,z=26],f[b=2,y=25])"},
        MapSequenceCase{
            "ReadAfterResetAndAnotherLoad",
            [](std::unique_ptr<XmlSerializer>* serializer, const NodePtr& e, const NodePtr& f) {
              (*serializer)->reset();
              EXPECT_TRUE((*serializer)->parseData("<e a='other'/>", false));
              return render(e) + " " + render(f);
            },
            "e[a=1,z=26] f[b=2,y=25]"},
        MapSequenceCase{
            "ReadAfterTheSerializerIsDestroyed",
            [](std::unique_ptr<XmlSerializer>* serializer, const NodePtr& e, const NodePtr& f) {
              serializer->reset();
              return render(f) + " " + render(e);
            },
            "f[b=2,y=25] e[a=1,z=26]"}),
    [](const ::testing::TestParamInfo<MapSequenceCase>& row) { return row.param.name; });

TEST(XmlSerializerTest, NulCharacterReferenceReadsTheSameEverywhere) {
  XmlSerializer serializer;
  ASSERT_TRUE(serializer.parseData("<a v='x&#0;y'/>", false));
  const NodePtr root = serializer.getDocumentNode();
  const std::string expected("x\0y", 3);
  EXPECT_EQ(textOf(root->getAttributeValue("v")), expected);
  EXPECT_EQ(textOf(root->getAttributes().find("v")->second), expected);
}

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

int depthOf(const NodePtr& node) {
  int deepest = 0;
  for (const NodePtr& child : node->getNodes()) deepest = std::max(deepest, depthOf(child));
  return deepest + 1;
}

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
  ASSERT_TRUE(serializer.parseData("<previous/>", false));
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
  for (NodePtr node = serializer.getDocumentNode(); node; ++depth) {
    ok = ok && node->getName() == "e" && node->getAttributes().size() == 2;
    node = node->getNodes().empty() ? NodePtr() : node->getNodes().front();
  }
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
  ASSERT_EQ(pthread_join(thread, nullptr), 0);
  pthread_attr_destroy(&attributes);
  EXPECT_TRUE(ok);
}

// The shape of /etc/fonts/fonts.conf: the folders and includes are element text.
TEST(XmlSerializerTextTest, FontConfigEntriesAreElementText) {
  XmlSerializer serializer;
  ASSERT_TRUE(serializer.parseData(
      "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
      "<fontconfig>\n  <dir>/usr/share/fonts</dir>\n  <dir prefix=\"xdg\">fonts</dir>\n"
      "  <!-- the user's own -->\n  <include ignore_missing=\"yes\">conf.d</include>\n"
      "</fontconfig>\n",
      false));
  std::vector<std::string> entries;
  for (const NodePtr& node : serializer.getDocumentNode()->getNodes()) {
    entries.push_back(node->getName() + "=" + tolv::data::dom::xml::getText(node));
  }
  serializer.reset();
  EXPECT_EQ(entries,
            (std::vector<std::string>{"dir=/usr/share/fonts", "dir=fonts", "include=conf.d"}));
  EXPECT_EQ(tolv::data::dom::xml::getText(NodePtr()), "");
}

// A text handed over with std::move is parsed in its own buffer: while every allocation the
// size of the text fails, it loads as the same text copied would, and the copy cannot load.
// No other allocation of that size is made: a thousand elements each hold a value of 1 KiB.
TEST(XmlSerializerTextTest, TextTakenOverIsNotCopied) {
  std::string text = "<r>";
  for (int i = 0; i < 1000; ++i) text += "<e v='" + std::string(1024, 'v') + "'/>";
  text += "</r>";
  for (const std::string& tail : {std::string(), std::string("\0") + std::string(1 << 20, 'x')}) {
    SCOPED_TRACE(tail.size());
    const std::string whole = text + tail;
    XmlSerializer copied;
    ASSERT_TRUE(copied.parseData(whole, false));
    std::string handed = whole;
    handed.reserve(whole.size() + 16);
    XmlSerializer taken;
    int failures = 0;
    {
      const FailingAllocations noCopy(text.size());
      EXPECT_THROW(copied.parseData(whole, false), std::bad_alloc);
      failures = noCopy.failures();
      EXPECT_TRUE(taken.parseData(std::move(handed), false)) << taken.getLoadReport().description;
      EXPECT_EQ(noCopy.failures(), failures);
    }
    EXPECT_EQ(failures, 1);
    EXPECT_TRUE(handed.empty());  // NOLINT(bugprone-use-after-move): the call leaves it so
    EXPECT_EQ(countElements(taken.getDocumentNode()), 1001);
  }
}

}  // namespace
