#include <tolv/data/dom/xml/XmlSerializer.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <boost/weak_ptr.hpp>

namespace {

using tolv::data::dom::INode;
using tolv::data::dom::NodePtr;
using tolv::data::dom::xml::XmlSerializer;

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

// Threads that read the attribute maps of one tree at once, none read before, all get the
// maps as written: one thread makes each map while the others wait for it. The threads start
// together and walk the nodes in the same order, so that they meet on the same nodes; under
// ThreadSanitizer a fill that others can see half done is reported.
TEST(XmlSerializerThreadTest, ThreadsReadingUnreadMapsAtOnceSeeTheSameMaps) {
  constexpr int kItems = 300;
  constexpr int kRounds = 20;
  std::string xml = "<root>";
  std::string expected;
  for (int i = 0; i < kItems; ++i) {
    const std::string n = std::to_string(i);
    xml += "<item z='" + n + "' k='" + std::to_string(i % 7) + "' b='x" + n + "'/>";
    expected += "b=x" + n + ",k=" + std::to_string(i % 7) + ",z=" + n + ";";
  }
  xml += "</root>";
  XmlSerializer serializer;
  std::vector<std::string> seen(4);
  int differing = 0;
  for (int round = 0; round < kRounds; ++round) {
    ASSERT_TRUE(serializer.parseData(xml, false));
    const NodePtr root = serializer.getDocumentNode();
    serializer.reset();
    std::atomic<int> waiting{static_cast<int>(seen.size())};
    std::vector<std::thread> threads;
    for (std::string& maps : seen) {
      threads.emplace_back([&root, &waiting, &maps] {
        maps.clear();
        waiting.fetch_sub(1);
        while (waiting.load() > 0) {
        }
        for (const NodePtr& item : root->getNodes()) {
          for (const auto& entry : item->getAttributes()) {
            maps += entry.first + "=" + boost::get<std::string>(entry.second);
            maps += entry.first == "z" ? ";" : ",";
          }
        }
      });
    }
    for (std::thread& thread : threads) thread.join();
    for (const std::string& maps : seen) differing += maps == expected ? 0 : 1;
  }
  EXPECT_EQ(differing, 0);
}

// While one thread drops the last handle to a tree, another locks weak handles to its
// children: a lock gives a whole child, with its own children, or nothing. A release that
// empties a child's list after looking at its count fails here, in thousands of the
// millions of locks, and ThreadSanitizer reports it. The locks made once the release has
// begun are counted: where two threads can run at once, some must fall there, or the test
// has not tried what it is for.
TEST(XmlSerializerThreadTest, WeakLocksDuringTheReleaseSeeWholeChildren) {
  constexpr int kChildren = 64;
  constexpr int kRounds = 2000;
  std::string xml = "<root>";
  for (int i = 0; i < kChildren; ++i) xml += "<child><leaf/><leaf/></child>";
  xml += "</root>";
  XmlSerializer serializer;
  long locked = 0;
  long lockedDuringRelease = 0;
  int broken = 0;
  for (int round = 0; round < kRounds; ++round) {
    ASSERT_TRUE(serializer.parseData(xml, false));
    NodePtr root = serializer.getDocumentNode();
    serializer.reset();
    std::vector<boost::weak_ptr<INode>> children(root->getNodes().begin(), root->getNodes().end());
    std::atomic<bool> go{false};
    std::atomic<bool> releasing{false};
    std::thread dropper([&] {
      while (!go.load()) {
      }
      releasing.store(true);
      root.reset();
    });
    go.store(true);
    for (bool anyAlive = true; anyAlive;) {
      anyAlive = false;
      for (const auto& weak : children) {
        const NodePtr child = weak.lock();
        if (!child) continue;
        anyAlive = true;
        ++locked;
        if (releasing.load()) ++lockedDuringRelease;
        if (child->getNodes().size() != 2) ++broken;
      }
    }
    dropper.join();
  }
  EXPECT_EQ(broken, 0) << "of " << locked << " locks, " << lockedDuringRelease
                       << " of them once the release had begun";
  if (std::thread::hardware_concurrency() > 1) {
    EXPECT_GT(lockedDuringRelease, 0);
  }
}

}  // namespace
