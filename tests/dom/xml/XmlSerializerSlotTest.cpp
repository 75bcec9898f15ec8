#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <tolv/data/dom/xml/XmlNode.h>
#include <tolv/data/dom/xml/XmlSerializer.h>

#include "TestHelpers.h"

namespace {

using tolv::data::dom::INode;
using tolv::data::dom::NodePtr;
using tolv::data::dom::test::render;
using tolv::data::dom::test::textOf;
using tolv::data::dom::xml::LoadStatus;
using tolv::data::dom::xml::XmlSerializer;
using Events = std::vector<std::string>;

// The small document every row parses, and what its slots record when nothing interferes:
// the acting slots record "node:" and "attr:", a second node slot records "watch:".
const char kDocument[] = "<a x='1'><b y='2'/><c/></a>";
const Events kAllEvents = {"node:a",  "watch:a", "attr:x", "node:b",
                           "watch:b", "attr:y",  "node:c", "watch:c"};
// The acting slots' notifications, in order: the points at which a row acts.
const Events kPoints = {"node:a", "attr:x", "node:b", "attr:y", "node:c"};

enum class Action {
  kReset,
  kParse,
  kParseData,
  kDestroy,
  kThrow,
  kDisconnectItself,
  kDisconnectAnother,
  kConnectAnother
};

// What the parse comes to when a slot does `action` at notification `point`.
struct Expected {
  bool throws = false;
  bool returns = true;
  std::string held;  // the tree held afterwards; unused once the serializer is destroyed
  Events events;
  LoadStatus status = LoadStatus::kLoaded;
};

// The events up to the acting notification, with the rest of its firing: the other slots
// of a node notification still run after a slot stopped or destroyed the serializer.
Events upTo(std::size_t point, bool withRestOfFiring) {
  auto end = std::find(kAllEvents.begin(), kAllEvents.end(), kPoints[point]) + 1;
  if (withRestOfFiring && end != kAllEvents.end() && end->rfind("watch:", 0) == 0) ++end;
  return Events(kAllEvents.begin(), end);
}

// Every event after the acting one that `drop` selects is gone; "new:" slots follow nodes.
template <class Drop>
Events laterEventsWithout(std::size_t point, Drop drop) {
  Events events = upTo(point, false);
  for (auto it = kAllEvents.begin() + static_cast<long>(events.size()); it != kAllEvents.end();
       ++it) {
    if (!drop(*it)) events.push_back(*it);
  }
  return events;
}

Expected expectedFor(Action action, std::size_t point) {
  const std::string full = "a[x=1](b[y=2],c)";
  const bool atNode = kPoints[point].rfind("node:", 0) == 0;
  Expected e;
  switch (action) {
    case Action::kReset:
      return {false, false, "<none>", upTo(point, true), LoadStatus::kStopped};
    case Action::kParse:
    case Action::kParseData:
      return {false, true, full, kAllEvents, LoadStatus::kLoaded};
    case Action::kDestroy:
      return {false, false, "", upTo(point, true), LoadStatus::kLoaded};
    case Action::kThrow:
      // Only finished subtrees are attached: c's turn comes after b is done.
      return {true, false, point == 4 ? "a[x=1](b[y=2])" : "a[x=1]", upTo(point, false),
              LoadStatus::kLoaded};
    case Action::kDisconnectItself: {
      const std::string kind = atNode ? "node:" : "attr:";
      e.events = laterEventsWithout(
          point, [&](const std::string& event) { return event.rfind(kind, 0) == 0; });
      break;
    }
    case Action::kDisconnectAnother:
      e.events = laterEventsWithout(
          point, [](const std::string& event) { return event.rfind("watch:", 0) == 0; });
      break;
    case Action::kConnectAnother: {
      // A slot connected during a firing first fires at the next node.
      e.events = upTo(point, true);
      for (auto it = kAllEvents.begin() + static_cast<long>(e.events.size());
           it != kAllEvents.end(); ++it) {
        e.events.push_back(*it);
        if (it->rfind("watch:", 0) == 0) e.events.push_back("new:" + it->substr(6));
      }
      break;
    }
  }
  e.held = full;
  return e;
}

struct SlotCase {
  std::string name;
  Action action;
  std::size_t point;
  friend void PrintTo(const SlotCase& c, std::ostream* out) { *out << c.name; }
};

std::vector<SlotCase> slotCases() {
  const std::vector<std::pair<const char*, Action>> actions = {
      {"Reset", Action::kReset},
      {"Parse", Action::kParse},
      {"ParseData", Action::kParseData},
      {"Destroy", Action::kDestroy},
      {"Throw", Action::kThrow},
      {"DisconnectItself", Action::kDisconnectItself},
      {"DisconnectAnother", Action::kDisconnectAnother},
      {"ConnectAnother", Action::kConnectAnother}};
  std::vector<SlotCase> cases;
  for (const auto& action : actions) {
    for (std::size_t point = 0; point < kPoints.size(); ++point) {
      std::string at = kPoints[point];
      at[0] = static_cast<char>(std::toupper(at[0]));
      at.erase(at.find(':'), 1);
      at[at.size() - 1] = static_cast<char>(std::toupper(at.back()));
      cases.push_back({std::string(action.first) + "At" + at, action.second, point});
    }
  }
  return cases;
}

class XmlSerializerSlotTest : public ::testing::TestWithParam<SlotCase> {
 protected:
  void SetUp() override {
    const std::string path = "/tmp/tolv-data-slot-" + std::to_string(::getpid()) + ".xml";
    std::ofstream(path) << "<other/>";
    otherFile_ = path;
  }
  void TearDown() override { std::remove(otherFile_.c_str()); }

  std::string otherFile_;
};

TEST_P(XmlSerializerSlotTest, SlotActsOnItsSerializer) {
  const SlotCase& c = GetParam();
  const Expected expected = expectedFor(c.action, c.point);
  auto serializer = std::make_unique<XmlSerializer>();
  Events events;
  std::vector<NodePtr> kept;
  std::size_t seen = 0;
  bool innerResult = true;
  bool reportUnchanged = true;
  boost::signals2::connection nodeConnection, attributeConnection, watchConnection;

  const auto act = [&](boost::signals2::connection& self) {
    if (seen++ != c.point) return;
    const auto report = serializer->getLoadReport();
    switch (c.action) {
      case Action::kReset:
        serializer->reset();
        break;
      case Action::kParse:
        innerResult = serializer->parse(otherFile_, true);
        break;
      case Action::kParseData:
        innerResult = serializer->parseData("<other/>", true);
        break;
      case Action::kDestroy:
        serializer.reset();
        return;
      case Action::kThrow:
        throw std::runtime_error("from a slot");
      case Action::kDisconnectItself:
        self.disconnect();
        break;
      case Action::kDisconnectAnother:
        watchConnection.disconnect();
        break;
      case Action::kConnectAnother:
        serializer->connectNodeParsed(
            [&events](const NodePtr& node) { events.push_back("new:" + node->getName()); });
        break;
    }
    reportUnchanged = serializer->getLoadReport().status == report.status &&
                      serializer->getLoadReport().description == report.description;
  };
  nodeConnection = serializer->connectNodeParsed([&](const NodePtr& node) {
    events.push_back("node:" + node->getName());
    kept.push_back(node);
    act(nodeConnection);
  });
  watchConnection = serializer->connectNodeParsed(
      [&](const NodePtr& node) { events.push_back("watch:" + node->getName()); });
  attributeConnection = serializer->connectAttributeParsed([&](const std::string& name) {
    events.push_back("attr:" + name);
    act(attributeConnection);
  });

  bool returned = false;
  bool threw = false;
  try {
    returned = serializer->parseData(kDocument, true);
  } catch (const std::runtime_error&) {
    threw = true;
  }

  EXPECT_EQ(threw, expected.throws);
  if (!threw) {
    EXPECT_EQ(returned, expected.returns);
  }
  EXPECT_EQ(events, expected.events);
  if (c.action == Action::kParse || c.action == Action::kParseData) {
    EXPECT_FALSE(innerResult);
    EXPECT_TRUE(reportUnchanged);
  }
  if (serializer) {
    EXPECT_EQ(render(serializer->getDocumentNode()), expected.held);
    EXPECT_EQ(static_cast<int>(serializer->getLoadReport().status),
              static_cast<int>(expected.status));
    serializer.reset();
  }
  // The kept nodes outlive the serializer, whole.
  for (const NodePtr& node : kept) {
    const std::string name = node->getName();
    ASSERT_TRUE(name == "a" || name == "b" || name == "c") << name;
    const std::string attribute = name == "a" ? "x" : name == "b" ? "y" : "";
    EXPECT_EQ(node->getAttributes().size(), attribute.empty() ? 0U : 1U);
    if (!attribute.empty()) {
      EXPECT_EQ(textOf(node->getAttributeValue(attribute)), name == "a" ? "1" : "2");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, XmlSerializerSlotTest, ::testing::ValuesIn(slotCases()),
                         [](const ::testing::TestParamInfo<SlotCase>& row) {
                           return row.param.name;
                         });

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

// One serializer per thread, all parsing at once, while handles into one shared tree are
// copied and released on every thread.
TEST(XmlSerializerThreadTest, SerializersPerThreadAndSharedHandles) {
  XmlSerializer shared;
  std::string xml = "<root>";
  for (int i = 0; i < 200; ++i) xml += "<item n='" + std::to_string(i) + "'><leaf/></item>";
  xml += "</root>";
  ASSERT_TRUE(shared.parseData(xml, false));
  const NodePtr sharedRoot = shared.getDocumentNode();
  shared.reset();

  std::vector<int> failures(4, 0);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < failures.size(); ++t) {
    threads.emplace_back([&, t] {
      XmlSerializer own;
      int nodes = 0;
      own.connectNodeParsed([&nodes](const NodePtr&) { ++nodes; });
      for (int round = 0; round < 20; ++round) {
        nodes = 0;
        if (!own.parseData(xml, true) || nodes != 401) ++failures[t];
        std::vector<NodePtr> copies(sharedRoot->getNodes().begin(), sharedRoot->getNodes().end());
        for (const NodePtr& item : copies) {
          if (item->getNodes().size() != 1 || item->getAttributes().size() != 1) ++failures[t];
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures, std::vector<int>(failures.size(), 0));
  EXPECT_EQ(sharedRoot->getNodes().size(), 200U);
  EXPECT_EQ(sharedRoot.use_count(), 1);
}

}  // namespace
