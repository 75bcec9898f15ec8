#include <tolv/data/dom/xml/XmlSerializer.h>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <string>
#include <vector>

#include "NotificationRecorder.h"
#include "TestHelpers.h"

namespace {

using tolv::data::dom::NodePtr;
using tolv::data::dom::test::countElements;
using tolv::data::dom::test::NotificationRecorder;
using tolv::data::dom::test::render;
using tolv::data::dom::test::textOf;
using tolv::data::dom::xml::LoadStatus;
using tolv::data::dom::xml::XmlSerializer;
using Events = std::vector<std::string>;

const std::string kDataDir = TOLV_DATA_TEST_DATA_DIR;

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
  NotificationRecorder recorder(serializer_);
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
    EXPECT_FALSE(serializer_.getDocumentNode());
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
  EXPECT_EQ(fromFile, "r[a=v](s,t[u=\xE2\x82\xAC])");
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

}  // namespace
