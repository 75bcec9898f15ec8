/*
 * Tests the notification side of ISerializer through a minimal subclass that fires on demand
 * instead of parsing. The fixture connects slots that append their label to a shared list, so
 * after parseData() the list shows which slots ran and in what order. On that basis the tests
 * check ordering, blocking, disconnection, exceptions, tracked objects and the end of the
 * serializer's life.
 */
#include <tolv/data/dom/ISerializer.h>

#include <boost/make_shared.hpp>
#include <boost/signals2/shared_connection_block.hpp>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using tolv::data::dom::ISerializer;
using tolv::data::dom::NodePtr;
namespace signals = boost::signals2;

// Fires the attribute notification once per name it is given as "data".
class FiringSerializer : public ISerializer {
 public:
  std::string getName() const override { return "test"; }
  tolv::Version getVersion() const override { return {1, 0, 0}; }
  bool parse(const std::string&, bool) override { return false; }
  bool parseData(const std::string& data, bool emitSignals) override {
    if (emitSignals) {
      // The handle is empty, so node slots in these tests may count calls but must not dereference
      // it.
      nodeParsed_(NodePtr());
      attributeParsed_(data);
    }
    return true;
  }
  void reset() override {}
  NodePtr getDocumentNode() const override { return NodePtr(); }
};

class ISerializerTest : public ::testing::Test {
 protected:
  signals::connection record(const std::string& label,
                             signals::connect_position at = signals::at_back) {
    // The label is captured by value because the slot runs long after record() has returned.
    return serializer_.connectAttributeParsed(
        [this, label](const std::string&) { calls_.push_back(label); }, at);
  }
  signals::connection record(int group, const std::string& label,
                             signals::connect_position at = signals::at_back) {
    return serializer_.connectAttributeParsed(
        group, [this, label](const std::string&) { calls_.push_back(label); }, at);
  }

  FiringSerializer serializer_;
  std::vector<std::string> calls_;
};

// Slots without a group run before all groups when connected at the front and after them when
// connected at the back. Each at_front goes ahead of earlier ones, hence front2 before front1;
// groups run in ascending number, although group 2 was connected first.
TEST_F(ISerializerTest, SlotsFireFrontThenGroupsThenBack) {
  record("back1");
  record(2, "group2");
  record("front1", signals::at_front);
  record(1, "group1b");
  record(1, "group1a", signals::at_front);
  record("back2");
  record("front2", signals::at_front);
  serializer_.parseData("x", true);
  EXPECT_EQ(calls_, (std::vector<std::string>{"front2", "front1", "group1a", "group1b", "group2",
                                              "back1", "back2"}));
}

TEST_F(ISerializerTest, BlockedSlotIsSkippedUntilUnblocked) {
  record("first");
  signals::connection second = record("second");
  {
    // The block ends with this scope. The first firing therefore reaches only "first" and the next
    // reaches both, which gives three entries.
    const signals::shared_connection_block block(second);
    serializer_.parseData("x", true);
  }
  serializer_.parseData("x", true);
  EXPECT_EQ(calls_, (std::vector<std::string>{"first", "first", "second"}));
}

TEST_F(ISerializerTest, SlotDisconnectedByAnEarlierSlotOfTheSameFiringIsSkipped) {
  signals::connection victim;
  // `victim` is captured by reference since it is assigned only after this slot is connected. This
  // slot has to be connected first so that it runs before its victim; on the second firing its
  // disconnect() has nothing left to do.
  serializer_.connectAttributeParsed([&](const std::string&) {
    calls_.push_back("killer");
    victim.disconnect();
  });
  victim = record("victim");
  serializer_.parseData("x", true);
  serializer_.parseData("x", true);
  EXPECT_EQ(calls_, (std::vector<std::string>{"killer", "killer"}));
}

TEST_F(ISerializerTest, ThrowingSlotEndsTheFiringAndPassesOut) {
  record("before");
  serializer_.connectAttributeParsed(
      [](const std::string&) { throw std::runtime_error("listener failed"); });
  record("after");
  // The node notification has no slots here, so the exception comes from the attribute firing and
  // leaves parseData() itself.
  EXPECT_THROW(serializer_.parseData("x", true), std::runtime_error);
  EXPECT_EQ(calls_, (std::vector<std::string>{"before"}));
}

TEST_F(ISerializerTest, NoSlotFiresWithoutSignalsAndSlotsGetTheArgument) {
  std::vector<std::string> names;
  int nodes = 0;
  serializer_.connectAttributeParsed([&](const std::string& name) { names.push_back(name); });
  serializer_.connectNodeParsed([&](const NodePtr&) { ++nodes; });
  // The overload taking a group must reach the same signal: both slots count the one loud firing,
  // giving 2.
  serializer_.connectNodeParsed(0, [&](const NodePtr&) { ++nodes; });
  serializer_.parseData("quiet", false);
  serializer_.parseData("loud", true);
  EXPECT_EQ(names, (std::vector<std::string>{"loud"}));
  EXPECT_EQ(nodes, 2);
}

TEST_F(ISerializerTest, TrackedSlotStopsWithItsObject) {
  // track() takes a boost::shared_ptr, hence boost::make_shared. The slot holds only a weak
  // reference, so the reset() below destroys the int and the slot is dropped without an explicit
  // disconnect.
  auto owner = boost::make_shared<int>(0);
  serializer_.connectAttributeParsed(
      ISerializer::AttributeParsedSignal::slot_type([this](const std::string&) {
        calls_.push_back("tracked");
      }).track(owner));
  serializer_.parseData("x", true);
  owner.reset();
  serializer_.parseData("x", true);
  EXPECT_EQ(calls_, (std::vector<std::string>{"tracked"}));
}

TEST(ISerializerLifetimeTest, DestructionDisconnectsEverySlot) {
  signals::connection connection;
  {
    FiringSerializer serializer;
    connection = serializer.connectNodeParsed([](const NodePtr&) {});
    EXPECT_TRUE(connection.connected());
  }
  // A connection does not keep its signal alive, and it may still be queried after the signal is
  // gone.
  EXPECT_FALSE(connection.connected());
}

}  // namespace
