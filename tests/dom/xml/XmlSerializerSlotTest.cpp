/*
 * Lets a notification slot act on the serializer that is firing it, at each node and attribute of
 * one small document, and checks what the interrupted load does. A row names the action, the
 * notification that triggers it and the outcome expected. The test body connects three slots that
 * write to one event string, runs the load, compares result, events, tree and report, and then
 * loads again with the same serializer if it still exists. Nodes collected by the first slot are
 * examined last, after the serializer is gone.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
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

// Every row parses this document. Two slots on the node notification record "node:" and
// "watch:", one on the attribute notification "attr:"; the first node slot and the attribute
// slot act once, when they record the row's notification. A slot connected by a row records
// "new:".
const char kDocument[] = "<a x='1'><b y='2'><c/><d/></b><e/></a>";

// Each value is one case of the switch in the test's act lambda. The disconnecting and connecting
// actions change the slots of the running load and let it finish; kReset and kDestroy make it
// return false, and kThrow leaves it by an exception.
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

// An exception counts as a third outcome beside the two values of the bool, so one comparison
// covers them.
enum class Returns { kTrue, kFalse, kThrows };

// A row whose slot destroyed the serializer has no tree and no report to ask for.
constexpr const char* kGone = nullptr;
// An optional without an initializer is empty, which is distinct from each LoadStatus value.
const std::optional<LoadStatus> kNoReport;

// The strings in at and events carry the same prefixes the slots record, so at must match one
// recorded word in full, such as "attr:x". A row that expects the serializer to be gone has a null
// held and an empty status, and the test relies on the two going together with kDestroy.
struct SlotCase {
  const char* name;
  Action action;
  const char* at;      // the notification at which the slot acts
  Returns returns;     // what parseData() does
  const char* held;    // the tree held afterwards
  const char* events;  // every notification recorded, in order
  std::optional<LoadStatus> status;
  friend void PrintTo(const SlotCase& c, std::ostream* out) { *out << c.name; }
};

// The other slots of a node notification still run after a slot stopped or destroyed the
// serializer; a throw ends the firing. Only finished subtrees are attached: a throw while b's
// subtree is built, even after c is finished, leaves the root alone; one at node:e leaves b
// with its children. A slot connected during a firing first fires at the next node; a slot
// disconnected before it ran in a firing does not run in it.
const SlotCase kSlotCases[] = {
    {"ResetAtNodeA", Action::kReset, "node:a", Returns::kFalse, "<none>", "node:a watch:a",
     LoadStatus::kStopped},
    {"ResetAtAttrX", Action::kReset, "attr:x", Returns::kFalse, "<none>", "node:a watch:a attr:x",
     LoadStatus::kStopped},
    {"ResetAtNodeB", Action::kReset, "node:b", Returns::kFalse, "<none>",
     "node:a watch:a attr:x node:b watch:b", LoadStatus::kStopped},
    {"ResetAtAttrY", Action::kReset, "attr:y", Returns::kFalse, "<none>",
     "node:a watch:a attr:x node:b watch:b attr:y", LoadStatus::kStopped},
    {"ResetAtNodeC", Action::kReset, "node:c", Returns::kFalse, "<none>",
     "node:a watch:a attr:x node:b watch:b attr:y node:c watch:c", LoadStatus::kStopped},
    {"ResetAtNodeD", Action::kReset, "node:d", Returns::kFalse, "<none>",
     "node:a watch:a attr:x node:b watch:b attr:y node:c watch:c node:d watch:d",
     LoadStatus::kStopped},
    {"ResetAtNodeE", Action::kReset, "node:e", Returns::kFalse, "<none>",
     "node:a watch:a attr:x node:b watch:b attr:y node:c watch:c node:d watch:d node:e watch:e",
     LoadStatus::kStopped},
    {"ParseAtNodeA", Action::kParse, "node:a", Returns::kTrue, "a[x=1](b[y=2](c,d),e)",
     "node:a watch:a attr:x node:b watch:b attr:y node:c watch:c node:d watch:d node:e watch:e",
     LoadStatus::kLoaded},
    {"ParseAtAttrX", Action::kParse, "attr:x", Returns::kTrue, "a[x=1](b[y=2](c,d),e)",
     "node:a watch:a attr:x node:b watch:b attr:y node:c watch:c node:d watch:d node:e watch:e",
     LoadStatus::kLoaded},
    {"ParseAtNodeB", Action::kParse, "node:b", Returns::kTrue, "a[x=1](b[y=2](c,d),e)",
     "node:a watch:a attr:x node:b watch:b attr:y node:c watch:c node:d watch:d node:e watch:e",
     LoadStatus::kLoaded},
    {"ParseAtAttrY", Action::kParse, "attr:y", Returns::kTrue, "a[x=1](b[y=2](c,d),e)",
     "node:a watch:a attr:x node:b watch:b attr:y node:c watch:c node:d watch:d node:e watch:e",
     LoadStatus::kLoaded},
    {"ParseAtNodeC", Action::kParse, "node:c", Returns::kTrue, "a[x=1](b[y=2](c,d),e)",
     "node:a watch:a attr:x node:b watch:b attr:y node:c watch:c node:d watch:d node:e watch:e",
     LoadStatus::kLoaded},
    {"ParseAtNodeD", Action::kParse, "node:d", Returns::kTrue, "a[x=1](b[y=2](c,d),e)",
     "node:a watch:a attr:x node:b watch:b attr:y node:c watch:c node:d watch:d node:e watch:e",
     LoadStatus::kLoaded},
    {"ParseAtNodeE", Action::kParse, "node:e", Returns::kTrue, "a[x=1](b[y=2](c,d),e)",
     "node:a watch:a attr:x node:b watch:b attr:y node:c watch:c node:d watch:d node:e watch:e",
     LoadStatus::kLoaded},
    {"ParseDataAtNodeA", Action::kParseData, "node:a", Returns::kTrue, "a[x=1](b[y=2](c,d),e)",
     "node:a watch:a attr:x node:b watch:b attr:y node:c watch:c node:d watch:d node:e watch:e",
     LoadStatus::kLoaded},
    {"ParseDataAtAttrX", Action::kParseData, "attr:x", Returns::kTrue, "a[x=1](b[y=2](c,d),e)",
     "node:a watch:a attr:x node:b watch:b attr:y node:c watch:c node:d watch:d node:e watch:e",
     LoadStatus::kLoaded},
    {"ParseDataAtNodeB", Action::kParseData, "node:b", Returns::kTrue, "a[x=1](b[y=2](c,d),e)",
     "node:a watch:a attr:x node:b watch:b attr:y node:c watch:c node:d watch:d node:e watch:e",
     LoadStatus::kLoaded},
    {"ParseDataAtAttrY", Action::kParseData, "attr:y", Returns::kTrue, "a[x=1](b[y=2](c,d),e)",
     "node:a watch:a attr:x node:b watch:b attr:y node:c watch:c node:d watch:d node:e watch:e",
     LoadStatus::kLoaded},
    {"ParseDataAtNodeC", Action::kParseData, "node:c", Returns::kTrue, "a[x=1](b[y=2](c,d),e)",
     "node:a watch:a attr:x node:b watch:b attr:y node:c watch:c node:d watch:d node:e watch:e",
     LoadStatus::kLoaded},
    {"ParseDataAtNodeD", Action::kParseData, "node:d", Returns::kTrue, "a[x=1](b[y=2](c,d),e)",
     "node:a watch:a attr:x node:b watch:b attr:y node:c watch:c node:d watch:d node:e watch:e",
     LoadStatus::kLoaded},
    {"ParseDataAtNodeE", Action::kParseData, "node:e", Returns::kTrue, "a[x=1](b[y=2](c,d),e)",
     "node:a watch:a attr:x node:b watch:b attr:y node:c watch:c node:d watch:d node:e watch:e",
     LoadStatus::kLoaded},
    {"DestroyAtNodeA", Action::kDestroy, "node:a", Returns::kFalse, kGone, "node:a watch:a",
     kNoReport},
    {"DestroyAtAttrX", Action::kDestroy, "attr:x", Returns::kFalse, kGone, "node:a watch:a attr:x",
     kNoReport},
    {"DestroyAtNodeB", Action::kDestroy, "node:b", Returns::kFalse, kGone,
     "node:a watch:a attr:x node:b watch:b", kNoReport},
    {"DestroyAtAttrY", Action::kDestroy, "attr:y", Returns::kFalse, kGone,
     "node:a watch:a attr:x node:b watch:b attr:y", kNoReport},
    {"DestroyAtNodeC", Action::kDestroy, "node:c", Returns::kFalse, kGone,
     "node:a watch:a attr:x node:b watch:b attr:y node:c watch:c", kNoReport},
    {"DestroyAtNodeD", Action::kDestroy, "node:d", Returns::kFalse, kGone,
     "node:a watch:a attr:x node:b watch:b attr:y node:c watch:c node:d watch:d", kNoReport},
    {"DestroyAtNodeE", Action::kDestroy, "node:e", Returns::kFalse, kGone,
     "node:a watch:a attr:x node:b watch:b attr:y node:c watch:c node:d watch:d node:e watch:e",
     kNoReport},
    {"ThrowAtNodeA", Action::kThrow, "node:a", Returns::kThrows, "a[x=1]", "node:a",
     LoadStatus::kLoaded},
    {"ThrowAtAttrX", Action::kThrow, "attr:x", Returns::kThrows, "a[x=1]", "node:a watch:a attr:x",
     LoadStatus::kLoaded},
    {"ThrowAtNodeB", Action::kThrow, "node:b", Returns::kThrows, "a[x=1]",
     "node:a watch:a attr:x node:b", LoadStatus::kLoaded},
    {"ThrowAtAttrY", Action::kThrow, "attr:y", Returns::kThrows, "a[x=1]",
     "node:a watch:a attr:x node:b watch:b attr:y", LoadStatus::kLoaded},
    {"ThrowAtNodeC", Action::kThrow, "node:c", Returns::kThrows, "a[x=1]",
     "node:a watch:a attr:x node:b watch:b attr:y node:c", LoadStatus::kLoaded},
    {"ThrowAtNodeD", Action::kThrow, "node:d", Returns::kThrows, "a[x=1]",
     "node:a watch:a attr:x node:b watch:b attr:y node:c watch:c node:d", LoadStatus::kLoaded},
    {"ThrowAtNodeE", Action::kThrow, "node:e", Returns::kThrows, "a[x=1](b[y=2](c,d))",
     "node:a watch:a attr:x node:b watch:b attr:y node:c watch:c node:d watch:d node:e",
     LoadStatus::kLoaded},
    {"DisconnectItselfAtNodeA", Action::kDisconnectItself, "node:a", Returns::kTrue,
     "a[x=1](b[y=2](c,d),e)", "node:a watch:a attr:x watch:b attr:y watch:c watch:d watch:e",
     LoadStatus::kLoaded},
    {"DisconnectItselfAtAttrX", Action::kDisconnectItself, "attr:x", Returns::kTrue,
     "a[x=1](b[y=2](c,d),e)",
     "node:a watch:a attr:x node:b watch:b node:c watch:c node:d watch:d node:e watch:e",
     LoadStatus::kLoaded},
    {"DisconnectItselfAtNodeB", Action::kDisconnectItself, "node:b", Returns::kTrue,
     "a[x=1](b[y=2](c,d),e)", "node:a watch:a attr:x node:b watch:b attr:y watch:c watch:d watch:e",
     LoadStatus::kLoaded},
    {"DisconnectItselfAtAttrY", Action::kDisconnectItself, "attr:y", Returns::kTrue,
     "a[x=1](b[y=2](c,d),e)",
     "node:a watch:a attr:x node:b watch:b attr:y node:c watch:c node:d watch:d node:e watch:e",
     LoadStatus::kLoaded},
    {"DisconnectItselfAtNodeC", Action::kDisconnectItself, "node:c", Returns::kTrue,
     "a[x=1](b[y=2](c,d),e)",
     "node:a watch:a attr:x node:b watch:b attr:y node:c watch:c watch:d watch:e",
     LoadStatus::kLoaded},
    {"DisconnectItselfAtNodeD", Action::kDisconnectItself, "node:d", Returns::kTrue,
     "a[x=1](b[y=2](c,d),e)",
     "node:a watch:a attr:x node:b watch:b attr:y node:c watch:c node:d watch:d watch:e",
     LoadStatus::kLoaded},
    {"DisconnectItselfAtNodeE", Action::kDisconnectItself, "node:e", Returns::kTrue,
     "a[x=1](b[y=2](c,d),e)",
     "node:a watch:a attr:x node:b watch:b attr:y node:c watch:c node:d watch:d node:e watch:e",
     LoadStatus::kLoaded},
    {"DisconnectAnotherAtNodeA", Action::kDisconnectAnother, "node:a", Returns::kTrue,
     "a[x=1](b[y=2](c,d),e)", "node:a attr:x node:b attr:y node:c node:d node:e",
     LoadStatus::kLoaded},
    {"DisconnectAnotherAtAttrX", Action::kDisconnectAnother, "attr:x", Returns::kTrue,
     "a[x=1](b[y=2](c,d),e)", "node:a watch:a attr:x node:b attr:y node:c node:d node:e",
     LoadStatus::kLoaded},
    {"DisconnectAnotherAtNodeB", Action::kDisconnectAnother, "node:b", Returns::kTrue,
     "a[x=1](b[y=2](c,d),e)", "node:a watch:a attr:x node:b attr:y node:c node:d node:e",
     LoadStatus::kLoaded},
    {"DisconnectAnotherAtAttrY", Action::kDisconnectAnother, "attr:y", Returns::kTrue,
     "a[x=1](b[y=2](c,d),e)", "node:a watch:a attr:x node:b watch:b attr:y node:c node:d node:e",
     LoadStatus::kLoaded},
    {"DisconnectAnotherAtNodeC", Action::kDisconnectAnother, "node:c", Returns::kTrue,
     "a[x=1](b[y=2](c,d),e)", "node:a watch:a attr:x node:b watch:b attr:y node:c node:d node:e",
     LoadStatus::kLoaded},
    {"DisconnectAnotherAtNodeD", Action::kDisconnectAnother, "node:d", Returns::kTrue,
     "a[x=1](b[y=2](c,d),e)",
     "node:a watch:a attr:x node:b watch:b attr:y node:c watch:c node:d node:e",
     LoadStatus::kLoaded},
    {"DisconnectAnotherAtNodeE", Action::kDisconnectAnother, "node:e", Returns::kTrue,
     "a[x=1](b[y=2](c,d),e)",
     "node:a watch:a attr:x node:b watch:b attr:y node:c watch:c node:d watch:d node:e",
     LoadStatus::kLoaded},
    {"ConnectAnotherAtNodeA", Action::kConnectAnother, "node:a", Returns::kTrue,
     "a[x=1](b[y=2](c,d),e)",
     "node:a watch:a attr:x node:b watch:b new:b attr:y node:c watch:c new:c node:d watch:d new:d "
     "node:e watch:e new:e",
     LoadStatus::kLoaded},
    {"ConnectAnotherAtAttrX", Action::kConnectAnother, "attr:x", Returns::kTrue,
     "a[x=1](b[y=2](c,d),e)",
     "node:a watch:a attr:x node:b watch:b new:b attr:y node:c watch:c new:c node:d watch:d new:d "
     "node:e watch:e new:e",
     LoadStatus::kLoaded},
    {"ConnectAnotherAtNodeB", Action::kConnectAnother, "node:b", Returns::kTrue,
     "a[x=1](b[y=2](c,d),e)",
     "node:a watch:a attr:x node:b watch:b attr:y node:c watch:c new:c node:d watch:d new:d node:e "
     "watch:e new:e",
     LoadStatus::kLoaded},
    {"ConnectAnotherAtAttrY", Action::kConnectAnother, "attr:y", Returns::kTrue,
     "a[x=1](b[y=2](c,d),e)",
     "node:a watch:a attr:x node:b watch:b attr:y node:c watch:c new:c node:d watch:d new:d node:e "
     "watch:e new:e",
     LoadStatus::kLoaded},
    {"ConnectAnotherAtNodeC", Action::kConnectAnother, "node:c", Returns::kTrue,
     "a[x=1](b[y=2](c,d),e)",
     "node:a watch:a attr:x node:b watch:b attr:y node:c watch:c node:d watch:d new:d node:e "
     "watch:e new:e",
     LoadStatus::kLoaded},
    {"ConnectAnotherAtNodeD", Action::kConnectAnother, "node:d", Returns::kTrue,
     "a[x=1](b[y=2](c,d),e)",
     "node:a watch:a attr:x node:b watch:b attr:y node:c watch:c node:d watch:d node:e watch:e "
     "new:e",
     LoadStatus::kLoaded},
    {"ConnectAnotherAtNodeE", Action::kConnectAnother, "node:e", Returns::kTrue,
     "a[x=1](b[y=2](c,d),e)",
     "node:a watch:a attr:x node:b watch:b attr:y node:c watch:c node:d watch:d node:e watch:e",
     LoadStatus::kLoaded},
};

class XmlSerializerSlotTest : public ::testing::TestWithParam<SlotCase> {
 protected:
  // The nested parse() gets a file that exists and holds a well-formed document, so its failure
  // comes from being called during a load and not from what it was asked to read.
  void SetUp() override { otherFile_ = scratch_.write("other.xml", "<other/>"); }

  tolv::data::dom::test::ScratchDir scratch_;
  std::string otherFile_;
};

TEST_P(XmlSerializerSlotTest, SlotActsOnItsSerializer) {
  const SlotCase& c = GetParam();
  // Held by pointer so that a slot can destroy it during the load; an empty pointer afterwards
  // tells the checks that this happened.
  auto serializer = std::make_unique<XmlSerializer>();
  std::string events;
  // Shared handles to the nodes the first slot saw, which keep them alive past the serializer.
  std::vector<NodePtr> kept;
  bool acted = false;
  // Starts as true, the value the check rejects, so a parse row whose nested load never ran would
  // fail.
  bool innerResult = true;
  bool reportUnchanged = true;
  // Declared ahead of the slots, which capture them by reference, and assigned when the connect
  // calls return. That is before the load fires anything, so a slot that disconnects finds a live
  // connection.
  boost::signals2::connection nodeConnection, attributeConnection, watchConnection;

  // Puts one space between events and none in front, which gives the exact form of the events
  // strings in the rows.
  const auto record = [&events](const std::string& event) {
    events += (events.empty() ? "" : " ") + event;
  };
  // Performs the row's action when the event matches. self is the connection of the calling slot,
  // since the node slot and the attribute slot both use this lambda and must disconnect
  // themselves, not each other.
  const auto act = [&](const std::string& event, boost::signals2::connection& self) {
    if (acted || event != c.at) return;
    // Set before the action, because kDestroy returns and kThrow leaves without reaching the end
    // of the lambda.
    acted = true;
    // auto makes a copy, so the comparison after the switch sees the report as it was before the
    // action.
    const auto report = serializer->getLoadReport();
    switch (c.action) {
      case Action::kReset:
        // The current firing is completed and no further one starts: a reset at node:c still
        // records watch:c, but nothing of d or e, and the load ends with no tree held.
        serializer->reset();
        break;
      case Action::kParse:
        // Notifications are requested here, yet no row expects a "node:other", so a nested load
        // that got as far as notifying would show up in events.
        innerResult = serializer->parse(otherFile_, true);
        break;
      case Action::kParseData:
        innerResult = serializer->parseData("<other/>", true);
        break;
      case Action::kDestroy:
        serializer.reset();
        // Returning skips the report comparison after the switch, which would go through the now
        // empty pointer.
        return;
      case Action::kThrow:
        // The exception passes through the firing and parseData() to the catch in the test. Thrown
        // at node:b, it leaves "node:b" as the last event, with no watch:b.
        throw std::runtime_error("from a slot");
      case Action::kDisconnectItself:
        // The running call is completed and later firings leave this slot out: at node:b the
        // events go on with "watch:b attr:y watch:c watch:d watch:e".
        self.disconnect();
        break;
      case Action::kDisconnectAnother:
        // The outcome depends on whether the watching slot has already run. At node:a it has not,
        // so watch:a is missing; at attr:x the firing for a is over, so watch:a is there and
        // watch:b is the first one missing.
        watchConnection.disconnect();
        break;
      case Action::kConnectAnother:
        // Connected at node:a or at attr:x, the new slot records new:b first, as b is the next
        // node either way. At node:e no node follows, so it records nothing. It refers to record,
        // which lives until the test ends, after the serializer has been destroyed.
        serializer->connectNodeParsed(
            [&record](const NodePtr& node) { record("new:" + node->getName()); });
        break;
    }
    // Computed for each action that leaves both the serializer and the slot running normally, but
    // checked just for the two nested loads; a reset is expected to alter the report.
    reportUnchanged = serializer->getLoadReport().status == report.status &&
                      serializer->getLoadReport().description == report.description;
  };
  // The event is recorded and the node kept before act runs, so both survive an action that throws
  // or destroys the serializer. Nothing after act touches the serializer.
  nodeConnection = serializer->connectNodeParsed([&](const NodePtr& node) {
    record("node:" + node->getName());
    kept.push_back(node);
    act("node:" + node->getName(), nodeConnection);
  });
  // Slots run in the order they were connected, so this one follows the node slot at each node.
  // That is why its entry shows whether the rest of a firing still ran after the action.
  watchConnection = serializer->connectNodeParsed(
      [&](const NodePtr& node) { record("watch:" + node->getName()); });
  // An element's attributes are notified after its node and before its children, so the events for
  // b and its first child read "node:b watch:b attr:y node:c watch:c".
  attributeConnection = serializer->connectAttributeParsed([&](const std::string& name) {
    record("attr:" + name);
    act("attr:" + name, attributeConnection);
  });

  // Preset to the outcome that has no return value: if parseData() throws, the assignment below
  // never happens and kThrows remains.
  Returns returned = Returns::kThrows;
  try {
    // In a kDestroy row the pointer is already empty when this call comes back, so nothing but the
    // returned value is used here.
    returned = serializer->parseData(kDocument, true) ? Returns::kTrue : Returns::kFalse;
  } catch (const std::runtime_error&) {
  }

  // Catches a row whose at matches no notification, which would otherwise test an undisturbed
  // load.
  EXPECT_TRUE(acted);
  EXPECT_EQ(returned, c.returns);
  EXPECT_EQ(events, c.events);
  // A load started from a slot fails at once and leaves the report alone.
  if (c.action == Action::kParse || c.action == Action::kParseData) {
    // The outer load still returns true in these rows and holds the tree of kDocument, so the
    // refused nested load neither stops it nor replaces its result.
    EXPECT_FALSE(innerResult);
    EXPECT_TRUE(reportUnchanged);
  }
  // Stops the test on a mismatch, because the branch below compares held as a string and must not
  // meet a null there.
  ASSERT_EQ(serializer == nullptr, c.held == kGone);
  if (serializer) {
    // A tree can be held after a throw: at node:e, b is finished and attached while e is not,
    // which gives a[x=1](b[y=2](c,d)).
    EXPECT_EQ(render(serializer->getDocumentNode()), c.held);
    ASSERT_TRUE(c.status.has_value());
    // The throwing rows expect kLoaded although parseData() did not return, so this status alone
    // does not prove that the tree is complete.
    EXPECT_EQ(static_cast<int>(serializer->getLoadReport().status), static_cast<int>(*c.status));
    // Whatever the slot did, the next load works as ever.
    EXPECT_TRUE(serializer->parseData("<z/>", false));
    // The tree is replaced, not extended. The load passes false, so slots that are still connected
    // stay silent.
    EXPECT_EQ(render(serializer->getDocumentNode()), "z");
    // Destroyed here in the rows that did not do it themselves, so the loop below runs without a
    // serializer in each row.
    serializer.reset();
  }
  // The kept nodes outlive the serializer, whole.
  for (const NodePtr& node : kept) {
    // The number of kept nodes varies with the row: a reset at node:b leaves a and b, and a first
    // slot that disconnected itself at node:a leaves a alone. The checks therefore go by name and
    // not by position.
    const std::string name = node->getName();
    ASSERT_TRUE(name == "a" || name == "b" || name == "c" || name == "d" || name == "e") << name;
    const std::string attribute = name == "a" ? "x" : name == "b" ? "y" : "";
    // The attributes are on a node before their own notifications fire. After a reset at node:a,
    // attr:x is never recorded, yet the kept a still has its one attribute.
    EXPECT_EQ(node->getAttributes().size(), attribute.empty() ? 0U : 1U);
    if (!attribute.empty()) {
      // Reads the value through the node alone, so it has to be available without the serializer
      // that parsed it.
      EXPECT_EQ(textOf(node->getAttributeValue(attribute)), name == "a" ? "1" : "2");
    }
  }
}

// Rows are named by their name field, which must be unique and made of letters, digits or
// underscores for GoogleTest to accept it.
INSTANTIATE_TEST_SUITE_P(Cases, XmlSerializerSlotTest, ::testing::ValuesIn(kSlotCases),
                         [](const ::testing::TestParamInfo<SlotCase>& row) {
                           return row.param.name;
                         });

}  // namespace
