#include <tolv/data/dom/xml/XmlSerializer.h>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "TestHelpers.h"

namespace {

using tolv::data::dom::INode;
using tolv::data::dom::NodePtr;
using tolv::data::dom::test::nested;
using tolv::data::dom::test::render;
using tolv::data::dom::test::repeat;
using tolv::data::dom::test::textOf;
using tolv::data::dom::test::withAttributes;
using tolv::data::dom::xml::LoadStatus;
using tolv::data::dom::xml::XmlSerializer;

const std::string kDataDir = TOLV_DATA_TEST_DATA_DIR;

// Records the notifications of a serializer as "node:NAME" and "attr:NAME".
class Recorder {
 public:
  explicit Recorder(XmlSerializer& serializer) {
    serializer.connectNodeParsed(
        [this](const NodePtr& node) { events.push_back("node:" + node->getName()); });
    serializer.connectAttributeParsed(
        [this](const std::string& name) { events.push_back("attr:" + name); });
  }
  std::vector<std::string> events;
};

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
  Recorder recorder(serializer);
  ASSERT_TRUE(serializer.parseData("<previous/>", false));
  EXPECT_TRUE(serializer.parseData(c.xml, true));
  EXPECT_EQ(render(serializer.getDocumentNode()), c.tree);
  EXPECT_EQ(recorder.events, c.events);
}

TEST_P(XmlSerializerDocumentTest, QuietParseBuildsTheSameTree) {
  const DocumentCase& c = GetParam();
  XmlSerializer serializer;
  Recorder recorder(serializer);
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
                     "<!DOCTYPE a [<!ELEMENT a (b)> <!ATTLIST b x CDATA 'd'>]><a><b/></a>", "a(b)",
                     Events{"node:a", "node:b"}},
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

int countElements(const NodePtr& node) {
  int count = 1;
  for (const NodePtr& child : node->getNodes()) count += countElements(child);
  return count;
}

TEST_P(XmlSerializerLimitTest, RefusesTextsOverTheLimits) {
  const LimitCase& c = GetParam();
  XmlSerializer serializer;
  int notified = 0;
  serializer.connectNodeParsed([&notified](const NodePtr&) { ++notified; });
  ASSERT_TRUE(serializer.parseData("<previous/>", false));
  EXPECT_EQ(serializer.parseData(c.xml, true), c.status == LoadStatus::kLoaded);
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
                  LoadStatus::kLoaded, 1, 1}),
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

class XmlSerializerFileTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(dir_.empty()); }
  std::string write(const std::string& name, const std::string& content) {
    return scratch_.write(name, content);
  }

  tolv::data::dom::test::ScratchDir scratch_;
  std::string dir_ = scratch_.path();
  XmlSerializer serializer_;
};

TEST_F(XmlSerializerFileTest, LoadsAFileWithNormalizedLineEnds) {
  Recorder recorder(serializer_);
  ASSERT_TRUE(serializer_.parse(kDataDir + "/crlf.xml", true));
  EXPECT_EQ(render(serializer_.getDocumentNode()), "root[kind=file](first,second[n=2])");
  EXPECT_EQ(recorder.events,
            (Events{"node:root", "attr:kind", "node:first", "node:second", "attr:n"}));
}

TEST_F(XmlSerializerFileTest, CarriageReturnsInValuesBecomeLineFeeds) {
  ASSERT_TRUE(serializer_.parse(write("cr.xml", "<a v='1\r\n2\r3'/>"), false));
  EXPECT_EQ(textOf(serializer_.getDocumentNode()->getAttributeValue("v")), "1\n2\n3");
  ASSERT_TRUE(serializer_.parseData("<a v='1\r\n2'/>", false));
  EXPECT_EQ(textOf(serializer_.getDocumentNode()->getAttributeValue("v")), "1\r\n2");
}

TEST_F(XmlSerializerFileTest, RefusesWhatIsNoReadableXmlFile) {
  ASSERT_EQ(mkfifo((dir_ + "/fifo").c_str(), 0600), 0);
  const std::string existing = write("ok.xml", "<a/>");
  const std::vector<std::string> refused = {dir_ + "/missing.xml",
                                            dir_,
                                            dir_ + "/fifo",
                                            kDataDir + "/empty.xml",
                                            write("bad.xml", "<a>"),
                                            "",
                                            "/dev/null",
                                            existing + std::string("\0.x", 3),
                                            write("nul.xml", std::string("\0<a/>", 5))};
  for (const std::string& path : refused) {
    ASSERT_TRUE(serializer_.parse(existing, false));
    // A FIFO without a writer must not block the call.
    auto result = std::async(std::launch::async, [&] { return serializer_.parse(path, false); });
    if (result.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
      ADD_FAILURE() << path << ": parse() blocked";
      std::_Exit(1);
    }
    EXPECT_FALSE(result.get()) << path;
    expectEmpty(serializer_);
  }
}

TEST_F(XmlSerializerFileTest, FileAndTextGiveTheSameTree) {
  const std::string xml =
      "\xEF\xBB\xBF<?xml version='1.0' encoding='UTF-8'?>\n<!DOCTYPE r [\n<!ENTITY e 'v'>\n]>\n"
      "<r a='&e;'><s>\xC3\xA9</s><t u='\xE2\x82\xAC'/></r>\n";
  ASSERT_TRUE(serializer_.parse(write("same.xml", xml), false));
  const std::string fromFile = render(serializer_.getDocumentNode());
  ASSERT_TRUE(serializer_.parseData(xml, false));
  EXPECT_EQ(render(serializer_.getDocumentNode()), fromFile);
  EXPECT_EQ(fromFile, "r[a=e;](s,t[u=\xE2\x82\xAC])");
}

// What is not a regular file is never opened: a writer waiting for a reader of a FIFO stays
// blocked while the FIFO is refused.
TEST_F(XmlSerializerFileTest, FifoIsRefusedWithoutBeingOpened) {
  const std::string fifo = dir_ + "/waiting";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  auto writer = std::async(std::launch::async, [&fifo] { return ::open(fifo.c_str(), O_WRONLY); });
  // Give the writer time to block in open().
  ASSERT_EQ(writer.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
  EXPECT_FALSE(serializer_.parse(fifo, false));
  EXPECT_EQ(writer.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const int written = writer.get();
  ::close(written);
  ::close(reader);
}

// A file is read in pieces up to its first NUL byte: a text past the first piece loads, and
// a sparse file of 64 GiB behind it costs no more memory than its text.
TEST_F(XmlSerializerFileTest, LargeAndSparseFilesReadUpToTheirFirstNul) {
  const std::string text = "<a>" + std::string(20 << 20, ' ') + "<b/></a>";
  const std::string path = write("large.xml", text);
  ASSERT_TRUE(serializer_.parse(path, false));
  EXPECT_EQ(render(serializer_.getDocumentNode()), "a(b)");
  ASSERT_EQ(truncate(path.c_str(), off_t{64} << 30), 0);
  ASSERT_TRUE(serializer_.parse(path, false));
  EXPECT_EQ(render(serializer_.getDocumentNode()), "a(b)");
}

// Files under /proc give their size as 0 whatever they hold. A thread's name is such a file
// whose text the test chooses (up to 15 bytes).
TEST_F(XmlSerializerFileTest, FileOfSizeZeroIsReadToItsEnd) {
  const std::string comm = "/proc/thread-self/comm";
  struct stat status = {};
  if (::stat(comm.c_str(), &status) != 0) GTEST_SKIP() << "no /proc";
  if (status.st_size != 0) GTEST_SKIP() << comm << " gives a size of " << status.st_size;
  char oldName[16] = {};
  ASSERT_EQ(pthread_getname_np(pthread_self(), oldName, sizeof oldName), 0);
  ASSERT_EQ(pthread_setname_np(pthread_self(), "<r><a/><b/></r>"), 0);
  const bool loaded = serializer_.parse(comm, false);
  pthread_setname_np(pthread_self(), oldName);
  ASSERT_TRUE(loaded) << serializer_.getLoadReport().description;
  EXPECT_EQ(render(serializer_.getDocumentNode()), "r(a,b)");
  // A file that really is empty stays refused as empty.
  EXPECT_FALSE(serializer_.parse(write("empty.xml", ""), false));
  EXPECT_EQ(serializer_.getLoadReport().description, "empty");
}

// How far this process has read through a descriptor open on `path`, from
// /proc/self/fdinfo; -1 while it holds none.
long long readPositionOf(const std::filesystem::path& path) {
  namespace fs = std::filesystem;
  std::error_code error;
  for (fs::directory_iterator it("/proc/self/fd", error), end; !error && it != end;
       it.increment(error)) {
    std::error_code linkError;
    if (fs::read_symlink(it->path(), linkError) != path) continue;
    std::ifstream info("/proc/self/fdinfo/" + it->path().filename().string());
    std::string key;
    long long position = -1;
    if (info >> key >> position && key == "pos:") return position;
  }
  return -1;
}

// A file cut short while it is read is refused. It is cut once the first piece of it is in;
// a cut that comes only after the whole file was read loads it, and the test tries again.
TEST_F(XmlSerializerFileTest, FileCutShortWhileReadIsRefused) {
  if (::access("/proc/self/fdinfo", R_OK) != 0) GTEST_SKIP() << "no /proc";
  const std::string text = "<a>" + std::string(std::size_t{40} << 20, ' ') + "</a>";
  const std::filesystem::path path = std::filesystem::canonical(write("shrinking.xml", text));
  for (int attempt = 0; attempt < 20; ++attempt) {
    if (attempt > 0) write("shrinking.xml", text);
    std::atomic<bool> read{false};
    auto cut = std::async(std::launch::async, [&] {
      while (!read.load() && readPositionOf(path) <= 0) {
      }
      return ::truncate(path.c_str(), off_t{1} << 20) == 0;
    });
    const bool loaded = serializer_.parse(path.string(), false);
    read.store(true);
    ASSERT_TRUE(cut.get());
    if (loaded) continue;
    EXPECT_EQ(serializer_.getLoadReport().status, LoadStatus::kUnreadable);
    EXPECT_EQ(serializer_.getLoadReport().description,
              "cannot be read: the file shrank while read");
    return;
  }
  GTEST_SKIP() << "the file was read whole before it could be cut, 20 times";
}

// Files under /sys give their size as a page and hold less: they read as their text does.
// A container may have no /sys, or one whose files are plain copies.
TEST_F(XmlSerializerFileTest, FileClaimingMoreThanItHoldsReadsAsItsText) {
  if (::access("/sys/devices", R_OK) != 0) GTEST_SKIP() << "no /sys";
  for (const char* path : {"/sys/devices/system/cpu/online", "/sys/devices/system/cpu/possible",
                           "/sys/kernel/mm/transparent_hugepage/enabled"}) {
    std::ifstream file(path, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    struct stat status = {};
    if (!file || text.empty() || ::stat(path, &status) != 0 ||
        static_cast<std::size_t>(status.st_size) <= text.size()) {
      continue;
    }
    EXPECT_FALSE(serializer_.parseData(text, false));
    const tolv::data::dom::xml::LoadReport fromText = serializer_.getLoadReport();
    EXPECT_FALSE(serializer_.parse(path, false));
    EXPECT_EQ(serializer_.getLoadReport().status, fromText.status) << path;
    EXPECT_EQ(serializer_.getLoadReport().description, fromText.description) << path;
    return;
  }
  GTEST_SKIP() << "no file under /sys that claims more than it holds";
}

// The shape of a large MIME type database: a DOCTYPE with a long internal subset spread over
// many lines, then some 42,000 elements.
std::string mimeDatabaseLike() {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE mime-info [\n";
  for (int i = 0; i < 400; ++i) {
    const std::string n = std::to_string(i);
    xml += "  <!ELEMENT e" + n + " (#PCDATA|sub-class-of|glob)*>\n";
    xml += "  <!ATTLIST e" + n + " type CDATA #REQUIRED note CDATA \"a ]> b\">\n";
    xml += "  <!-- declaration " + n + " ] -->\n";
  }
  xml += "]>\n<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
  for (int i = 0; i < 6000; ++i) {
    const std::string n = std::to_string(i);
    xml += "  <mime-type type=\"application/x-" + n + "\">\n    <comment>Type " + n +
           "</comment>\n    <comment xml:lang=\"sv\">Typ " + n +
           "</comment>\n    <sub-class-of type=\"text/plain\"/>\n    <glob pattern=\"*." + n +
           "\"/>\n    <magic priority=\"50\"><match type=\"string\" offset=\"0\" value=\"" + n +
           "\"/></magic>\n  </mime-type>\n";
  }
  return xml + "</mime-info>\n";
}

TEST_F(XmlSerializerFileTest, LargeDocumentWithInternalSubsetLoads) {
  const std::string xml = mimeDatabaseLike();
  ASSERT_TRUE(serializer_.parse(write("mime.xml", xml), false));
  const NodePtr fromFile = serializer_.getDocumentNode();
  ASSERT_TRUE(serializer_.parseData(xml, false));
  const NodePtr fromText = serializer_.getDocumentNode();
  for (const NodePtr& root : {fromFile, fromText}) {
    EXPECT_EQ(root->getName(), "mime-info");
    EXPECT_EQ(countElements(root), 1 + 6000 * 7);
    const NodePtr last = root->getNodes().back();
    EXPECT_EQ(textOf(last->getAttributeValue("type")), "application/x-5999");
    EXPECT_EQ(textOf(last->getNodeByName("glob")->getAttributeValue("pattern")), "*.5999");
  }
}

// Where each element starts, "name@line:column" depth first.
std::string places(const NodePtr& node) {
  const auto xmlNode = boost::dynamic_pointer_cast<tolv::data::dom::xml::XmlNode>(node);
  std::string out = node->getName() + "@" + std::to_string(xmlNode->getLine()) + ":" +
                    std::to_string(xmlNode->getColumn());
  for (const NodePtr& child : node->getNodes()) out += " " + places(child);
  return out;
}

// Lines as TinyXML counts them, CR LF folded; a tab is one column; in UTF-8 so is a sequence,
// in a declared 8-bit encoding each byte.
TEST_F(XmlSerializerFileTest, ElementsKnowWhereTheyStartInFileAndText) {
  const struct {
    std::string xml;
    std::string places;
  } cases[] = {
      {"<root>\r\n  <a/>\r\n\t<b k='v'>\r\n    <c/></b>\r\n</root>\r\n",
       "root@1:1 a@2:3 b@3:2 c@4:5"},
      {"<?xml version='1.0' encoding='UTF-8'?>\n<r>\xC3\xA9\t<d/></r>", "r@2:1 d@2:6"},
      {"<r>\xC3\xA9\t<d/></r>", "r@1:1 d@1:6"},
      {"<?xml version='1.0' encoding='ISO-8859-1'?>\n<r>\xC3\xA9\t<d/></r>", "r@2:1 d@2:7"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(serializer_.parse(write("places.xml", c.xml), false));
    const NodePtr fromFile = serializer_.getDocumentNode();
    ASSERT_TRUE(serializer_.parseData(c.xml, false));
    EXPECT_EQ(places(fromFile), c.places);
    EXPECT_EQ(places(serializer_.getDocumentNode()), c.places);
  }
}

// parse() reads a file as TinyXML's LoadFile does, turning CR LF and a lone CR into LF first;
// parseData() hands its bytes to TinyXML, which counts CR LF and LF CR as one line break
// each. Only LF CR counts differently: two line breaks in a file, one in a text. The places
// of elements and of a failure count alike.
TEST_F(XmlSerializerFileTest, LineBreaksCountAsEachLoadReadsThem) {
  const struct {
    const char* name;
    std::string lineBreak;
    std::string fileOrText;  // "places of the tree; line of the failure"
    std::string text;        // where parseData() differs, else empty
  } cases[] = {
      {"LF", "\n", "a@1:1 b@2:1 c@3:1; 3", ""},
      {"CR", "\r", "a@1:1 b@2:1 c@3:1; 3", ""},
      {"CR LF", "\r\n", "a@1:1 b@2:1 c@3:1; 3", ""},
      {"LF CR", "\n\r", "a@1:1 b@3:1 c@5:1; 5", "a@1:1 b@2:1 c@3:1; 3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string& br = c.lineBreak;
    const std::string xml = "<a>" + br + "<b/>" + br + "<c/></a>";
    const std::string broken = "<a>" + br + "<b>" + br + "</a>";
    const auto placesOf = [&](const std::function<bool(const std::string&)>& load) {
      const std::string tree = load(xml) ? places(serializer_.getDocumentNode()) : "<none>";
      EXPECT_FALSE(load(broken));
      return tree + "; " + std::to_string(serializer_.getLoadReport().line);
    };
    EXPECT_EQ(placesOf([&](const std::string& text) {
                return serializer_.parse(write("breaks.xml", text), false);
              }),
              c.fileOrText);
    EXPECT_EQ(placesOf([&](const std::string& text) { return serializer_.parseData(text, false); }),
              c.text.empty() ? c.fileOrText : c.text);
  }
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

}  // namespace
