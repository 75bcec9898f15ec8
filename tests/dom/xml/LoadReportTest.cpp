/*
 * Loads small XML texts and awkward paths through XmlSerializer and compares the load report with
 * an expected status, description, line and column. Table rows pass through one parameterized test
 * that repeats each load as a text and as a file, quietly and with notifications, so a row states
 * its outcome once. The path tests provoke file-system errors instead, where no place in a text
 * exists. The remaining tests follow one serializer's report through resets, later loads and a
 * throwing slot, and tie each status value to its name. A good document is loaded before each
 * table or path load, so stale state would show.
 */
#include <tolv/data/dom/xml/LoadReport.h>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>

#include <tolv/data/dom/xml/XmlSerializer.h>

#include "LoadReportChecks.h"
#include "TestHelpers.h"

namespace {

using tolv::data::dom::NodePtr;
using tolv::data::dom::test::expectReport;
using tolv::data::dom::test::repeat;
using tolv::data::dom::test::ScratchDir;
using tolv::data::dom::test::succeeds;
using tolv::data::dom::test::withAttributes;
using tolv::data::dom::xml::LoadStatus;
using tolv::data::dom::xml::XmlSerializer;

// Both descriptions are built from the serializer's limits, and the TooDeep and TooManyAttributes
// rows size their input from the same constants. A changed limit therefore moves the input and the
// expected wording together.
const std::string kTooDeepDescription =
    "nested deeper than " + std::to_string(XmlSerializer::kMaxDepth) + " levels";
const std::string kTooManyAttributesDescription =
    "more than " + std::to_string(XmlSerializer::kMaxAttributes) + " attributes on one element";

// One row: a text and the report it must give. Line and column count from 1, and 0, 0 stands for a
// report without a place, as for a clean load or an empty text. The name also becomes the test's
// name, so it must be unique in the table and hold only characters GoogleTest accepts there.
struct TextCase {
  const char* name;
  std::string text;
  LoadStatus status;
  std::string description;
  int line;
  int column;
  // GoogleTest finds this by argument-dependent lookup and prints the row's name; without it a
  // failure would dump the raw bytes of the struct.
  friend void PrintTo(const TextCase& c, std::ostream* out) { *out << c.name; }
};

class LoadReportTextTest : public ::testing::TestWithParam<TextCase> {};

// The table of texts that fail, with those that load with or without a warning: each gives
// the same result and report as a text and as the bytes of a file, with notifications on and
// off, releases the document held before, and a text that fails notifies nothing.
TEST_P(LoadReportTextTest, SameReportFromTextAndFile) {
  const TextCase& c = GetParam();
  const ScratchDir dir;
  const std::string file = dir.write("input.xml", c.text);
  // The same serializer serves all four loads of a row, so anything one load leaves behind can
  // disturb the next and be noticed.
  XmlSerializer serializer;
  int notifications = 0;
  // Nodes and attributes feed one counter, since the test asks only whether anything was notified
  // at all.
  serializer.connectNodeParsed([&notifications](const NodePtr&) { ++notifications; });
  serializer.connectAttributeParsed([&notifications](const std::string&) { ++notifications; });
  for (const bool fromFile : {false, true}) {
    for (const bool emitSignals : {false, true}) {
      SCOPED_TRACE(std::string(fromFile ? "parse()" : "parseData()") +
                   (emitSignals ? " notifying" : " quiet"));
      // Puts a document in place first. If a failing load kept it, getDocumentNode() would still
      // be set below and differ from the false result.
      ASSERT_TRUE(serializer.parseData("<previous/>", false));
      // The counter still holds the notifications of the previous round: the notifying parseData()
      // round of a good text leaves some, and the quiet parse() round that follows expects 0.
      notifications = 0;
      const bool loaded = fromFile ? serializer.parse(file, emitSignals)
                                   : serializer.parseData(c.text, emitSignals);
      // The expected result is derived from the row's status, so a row cannot contradict itself
      // about whether its text loads.
      EXPECT_EQ(loaded, succeeds(c.status));
      EXPECT_EQ(static_cast<bool>(serializer.getDocumentNode()), loaded);
      // Silence is required of a quiet load and of a failed one. The count of a successful
      // notifying load depends on the row's text and has no expected value here.
      if (!loaded || !emitSignals) {
        EXPECT_EQ(notifications, 0);
      }
      expectReport(serializer.getLoadReport(), c.status, c.description, c.line, c.column);
    }
  }
}

// Texts with NUL bytes pass an explicit length, as a plain literal would end at the first NUL.
// Some places are worked out: in TooDeep, <r> takes the first level, so the last of the kMaxDepth
// <e> tags is one level too deep and starts after kMaxDepth - 1 tags of three characters.
// Utf16OddLength has 9 bytes, four whole characters and a stray byte, hence column 5. An
// end-of-text place is one past the last character, so <a><b/> with 7 gives column 8;
// MalformedAtTheEnd shows that trailing line breaks are left out.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadReportTextTest,
    ::testing::Values(
        TextCase{"Loaded", "<a/>\n<!-- after --><?pi?>\n", LoadStatus::kLoaded, "", 0, 0},
        TextCase{"SecondTopLevelElement", "<a/>\n\n<b/><c/>", LoadStatus::kLoadedPartly,
                 "a second top-level element is not part of the tree", 3, 1},
        TextCase{"TextAfterTheRoot", "<a/><!-- c -->\n  junk <b/>", LoadStatus::kLoadedPartly,
                 "text after the root element is not part of the tree", 2, 3},
        TextCase{"CdataAfterTheRoot", "<a/> <![CDATA[x]]>", LoadStatus::kLoadedPartly,
                 "text after the root element is not part of the tree", 1, 6},
        TextCase{"Empty", "", LoadStatus::kEmpty, "empty", 0, 0},
        TextCase{"WhiteSpaceOnly", " \n\t\r\n", LoadStatus::kEmpty, "nothing but white space", 0,
                 0},
        TextCase{"ByteOrderMarkOnly", "\xEF\xBB\xBF ", LoadStatus::kEmpty,
                 "nothing but white space", 0, 0},
        // A byte-order mark alone is no character, whichever encoding it marks.
        TextCase{"ByteOrderMarkAlone", "\xEF\xBB\xBF", LoadStatus::kEmpty, "empty", 0, 0},
        TextCase{"Utf16LeByteOrderMarkAlone", "\xFF\xFE", LoadStatus::kEmpty, "empty", 0, 0},
        TextCase{"Utf16BeByteOrderMarkAlone", "\xFE\xFF", LoadStatus::kEmpty, "empty", 0, 0},
        TextCase{"Utf32LeByteOrderMarkAlone", std::string("\xFF\xFE\0\0", 4), LoadStatus::kEmpty,
                 "empty", 0, 0},
        TextCase{"Utf32BeByteOrderMarkAlone", std::string("\0\0\xFE\xFF", 4), LoadStatus::kEmpty,
                 "empty", 0, 0},
        TextCase{"NulFirst", std::string("\0<a/>", 5), LoadStatus::kEmpty, "empty", 0, 0},
        TextCase{"Utf16Loads", std::string("\xFF\xFE<\0a\0/\0>\0", 10), LoadStatus::kLoaded, "", 0,
                 0},
        TextCase{"Utf16OddLength", std::string("<\0a\0/\0>\0\n", 9),
                 LoadStatus::kUnsupportedEncoding, "not valid UTF-16LE: an odd number of bytes", 1,
                 5},
        TextCase{"Utf32PastUnicode", std::string("\0\0\0<\0\0\0a\0\x11\0\0", 12),
                 LoadStatus::kUnsupportedEncoding,
                 "not valid UTF-32BE: 0x110000, past the last code point U+10FFFF", 1, 3},
        TextCase{"TooDeep", "<r>\n" + repeat("<e>", XmlSerializer::kMaxDepth), LoadStatus::kTooDeep,
                 kTooDeepDescription, 2, 1 + 3 * (XmlSerializer::kMaxDepth - 1)},
        TextCase{"TooManyAttributes", "<r>\n\t" + withAttributes(XmlSerializer::kMaxAttributes + 1),
                 LoadStatus::kTooManyAttributes, kTooManyAttributesDescription, 2, 2},
        TextCase{"UnterminatedDoctype", "<?xml version='1.0'?>\n  <!DOCTYPE a [ <!ENTITY e 'v'>",
                 LoadStatus::kUnterminatedDoctype,
                 "the DOCTYPE's internal subset, or a literal in it, never ends", 2, 3},
        TextCase{"UnterminatedSubsetHidesTheRoot", "<!DOCTYPE a [<!ELEMENT a EMPTY><a/>",
                 LoadStatus::kUnterminatedDoctype,
                 "the DOCTYPE's internal subset, or a literal in it, never ends", 1, 1},
        TextCase{"MalformedWithTinyXmlsPlace", "<a>\n<b>\n</a>", LoadStatus::kMalformed,
                 "Error reading end tag: </a> does not match <b> (opened at line 2, column 1)", 3,
                 1},
        TextCase{"MalformedTabCountsOneColumn", "<a>\n\t\t<b c='1' c='2'/></a>",
                 LoadStatus::kMalformed, "Error parsing Element: attribute c is repeated", 2, 12},
        TextCase{"MalformedCrLfIsOneLineBreak", "<a>\r\n<b>\r\n</a>", LoadStatus::kMalformed,
                 "Error reading end tag: </a> does not match <b> (opened at line 2, column 1)", 3,
                 1},
        TextCase{"MalformedAtTheEnd", "<a>\n  <b>text\n\n", LoadStatus::kMalformed,
                 "Error reading Element value at the end of the text: <b> (opened at line 2, "
                 "column 3) is not closed",
                 2, 10},
        TextCase{"MalformedAttributeAtTheEnd", "<a b=>", LoadStatus::kMalformed,
                 "Error reading Element value at the end of the text: <a> (opened at line 1, "
                 "column 1) is not closed",
                 1, 7},
        TextCase{"UnclosedRoot", "<a><b/>", LoadStatus::kMalformed,
                 "Error reading Element value at the end of the text: <a> (opened at line 1, "
                 "column 1) is not closed",
                 1, 8},
        TextCase{"UnterminatedComment", "<a><!-- x</a>", LoadStatus::kMalformed,
                 "Error reading Element value at the end of the text: a comment (opened at line "
                 "1, column 4) never ends",
                 1, 14},
        TextCase{"UnterminatedCdata", "<a><![CDATA[x</a>", LoadStatus::kMalformed,
                 "Error reading Element value at the end of the text: a CDATA section (opened at "
                 "line 1, column 4) never ends",
                 1, 18},
        TextCase{"UnterminatedAttribute", "<a v=\"x/>", LoadStatus::kMalformed,
                 "Error parsing Element: the value of attribute v never ends", 1, 4},
        // A UTF-8 lead byte makes TinyXML step over the quote or the '<' after it.
        TextCase{"Utf8LeadByteSwallowsQuote", "\xEF\xBB\xBF<a v=\"\xC3\"/>", LoadStatus::kMalformed,
                 "Error parsing Element: the value of attribute v never ends", 1, 4},
        TextCase{"Utf8LeadByteSwallowsEndTag", "\xEF\xBB\xBF<a>\xC3</a>", LoadStatus::kMalformed,
                 "Error reading Element value at the end of the text: <a> (opened at line 1, "
                 "column 1) is not closed",
                 1, 8},
        TextCase{"NulInsideTheRoot", std::string("<a>x\0</a>", 9), LoadStatus::kMalformed,
                 "Error reading Element value at the end of the text: <a> (opened at line 1, "
                 "column 1) is not closed",
                 1, 5},
        // A file's text ends at its first NUL byte too, even where TinyXML would step over it.
        TextCase{"SequenceCutByNul", std::string("\xEF\xBB\xBF<a>\xF0\0\0\0bc</a>", 14),
                 LoadStatus::kMalformed,
                 "Error reading Element value at the end of the text: <a> (opened at line 1, "
                 "column 1) is not closed",
                 1, 5},
        TextCase{"CommentOnly", "<!-- nothing -->", LoadStatus::kNoRootElement, "no root element",
                 0, 0},
        TextCase{"DeclarationOnly", "<?xml version='1.0'?>", LoadStatus::kNoRootElement,
                 "no root element", 0, 0},
        TextCase{"TextOnly", "hello", LoadStatus::kNoRootElement,
                 "no root element: the text holds no markup", 1, 1}),
    [](const ::testing::TestParamInfo<TextCase>& row) { return row.param.name; });

// Each path must fail with its own status, leave no document and report no place, even right after
// a good load by the same serializer.
TEST(LoadReportFileTest, FilesThatHoldNoText) {
  const ScratchDir dir;
  // A FIFO without a writer blocks a plain open for reading, so a load that opened it before
  // looking at its type would hang here instead of failing.
  ASSERT_EQ(mkfifo((dir.path() + "/fifo").c_str(), 0600), 0);
  // The link names itself, so resolving it never ends and the system gives up with its error for
  // too many symbolic links.
  ASSERT_EQ(symlink("loop", (dir.path() + "/loop").c_str()), 0);
  const std::string file = dir.write("file.xml", "<a/>");
  // Three rows build on the existing file.xml. A name below it, or a slash after it, uses a
  // regular file as a directory. The third appends a NUL and ".x": passed on as a C string, that
  // path would be cut at the NUL and open file.xml successfully, so the row demands that the whole
  // path be judged. The name of 300 characters exceeds the usual limit of 255 bytes for one path
  // component.
  const struct {
    std::string path;
    LoadStatus status;
    std::string description;
  } cases[] = {
      {dir.path() + "/missing.xml", LoadStatus::kNoSuchFile, "no such file"},
      {file + "/below-a-file.xml", LoadStatus::kNoSuchFile,
       "a part of the path is not a directory"},
      {file + "/", LoadStatus::kNoSuchFile, "a part of the path is not a directory"},
      {file + std::string("\0.x", 3), LoadStatus::kNoSuchFile, "no such file"},
      {dir.path(), LoadStatus::kNotRegularFile, "not a regular file"},
      {dir.path() + "/fifo", LoadStatus::kNotRegularFile, "not a regular file"},
      {"/dev/null", LoadStatus::kNotRegularFile, "not a regular file"},
      {dir.path() + "/loop", LoadStatus::kUnreadable,
       "cannot be read: Too many levels of symbolic links"},
      {dir.path() + "/" + std::string(300, 'n'), LoadStatus::kUnreadable,
       "cannot be read: File name too long"},
  };
  XmlSerializer serializer;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // Reloading the good file before each bad path gives the failure a held document to release
    // and a kLoaded report to replace.
    ASSERT_TRUE(serializer.parse(file, false));
    EXPECT_FALSE(serializer.parse(c.path, false));
    EXPECT_FALSE(serializer.getDocumentNode());
    expectReport(serializer.getLoadReport(), c.status, c.description, 0, 0);
  }
}

// Permissions do not bind root, so as root the load runs with the effective user nobody, who
// may enter the scratch folder but not read the file; root is taken back before the checks.
TEST(LoadReportFileTest, UnreadableForLackOfPermission) {
  const ScratchDir dir;
  const std::string file = dir.write("locked.xml", "<a/>");
  // Mode 0 takes the read permission from the owner too, so the load is refused when the tests run
  // as an ordinary user.
  ASSERT_EQ(chmod(file.c_str(), 0), 0);
  // Other users need the search bit on the folder to reach the file. Without it the refusal would
  // come from the folder, and the file's own mode would go untested.
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  // Remembered before the switch, because geteuid() no longer answers 0 afterwards and the code
  // below must know whether to switch back.
  const bool asRoot = geteuid() == 0;
  // Only the effective user changes; the real user stays root, which is what lets seteuid(0)
  // succeed later.
  if (asRoot && seteuid(65534) != 0) GTEST_SKIP() << "runs as root and cannot become nobody";
  XmlSerializer serializer;
  // The result is kept instead of asserted at once: a fatal assertion would return from the test
  // with the process still running as nobody.
  const bool loaded = serializer.parse(file, false);
  if (asRoot) {
    // Fatal on failure, since the checks that follow are meant to run with the original user
    // restored.
    ASSERT_EQ(seteuid(0), 0);
  }
  EXPECT_FALSE(loaded);
  expectReport(serializer.getLoadReport(), LoadStatus::kUnreadable,
               "cannot be read: Permission denied", 0, 0);
}

// A single serializer goes through failure, success, partial success and reset, so each expected
// report must replace a different one.
TEST(LoadReportStateTest, ResetAndSuccessClearAnEarlierReport) {
  XmlSerializer serializer;
  expectReport(serializer.getLoadReport(), LoadStatus::kNothingLoaded, "", 0, 0);
  // The mismatched end tag leaves a report with a description and a place, so the clean load that
  // follows has all the fields to clear, not just the status.
  EXPECT_FALSE(serializer.parseData("<a>\n<b>\n</a>", false));
  EXPECT_TRUE(serializer.parseData("<a/>", false));
  expectReport(serializer.getLoadReport(), LoadStatus::kLoaded, "", 0, 0);
  // A partly loaded text returns true yet has a description and a place. The reset must clear
  // those as well as the ones a failed load leaves, which the next lines try.
  EXPECT_TRUE(serializer.parseData("<a/><b/>", false));
  serializer.reset();
  expectReport(serializer.getLoadReport(), LoadStatus::kNothingLoaded, "", 0, 0);
  EXPECT_FALSE(serializer.parseData("<a>", false));
  serializer.reset();
  expectReport(serializer.getLoadReport(), LoadStatus::kNothingLoaded, "", 0, 0);
}

// The report describes the load, which a throwing slot does not undo: the document stays held.
TEST(LoadReportStateTest, ThrowingSlotLeavesTheReportOfTheLoad) {
  XmlSerializer serializer;
  std::string seenBySlot;
  // The slot runs inside parseData() and reads the report before it throws, which shows that the
  // report is already complete when notifications go out.
  serializer.connectNodeParsed([&](const NodePtr& node) {
    seenBySlot = serializer.getLoadReport().description;
    if (node->getName() == "b") throw std::runtime_error("stop");
  });
  EXPECT_THROW(serializer.parseData("<a><b/></a>\n<c/>", true), std::runtime_error);
  EXPECT_TRUE(serializer.getDocumentNode());
  expectReport(serializer.getLoadReport(), LoadStatus::kLoadedPartly,
               "a second top-level element is not part of the tree", 2, 1);
  // The slot overwrites the string for each node, so this is what it saw on its last call, the one
  // for b that threw.
  EXPECT_EQ(seenBySlot, serializer.getLoadReport().description);
}

// Every status by the name scripts and logs rely on: written out here, so a renamed or
// reordered enumerator fails.
TEST(LoadStatusNameTest, EveryStatusHasItsOwnStableName) {
  // Keyed by status, so a status listed twice would collapse into one row and make the count below
  // too small.
  const std::map<LoadStatus, std::string> names = {
      {LoadStatus::kNothingLoaded, "NothingLoaded"},
      {LoadStatus::kLoaded, "Loaded"},
      {LoadStatus::kLoadedPartly, "LoadedPartly"},
      {LoadStatus::kNoSuchFile, "NoSuchFile"},
      {LoadStatus::kNotRegularFile, "NotRegularFile"},
      {LoadStatus::kUnreadable, "Unreadable"},
      {LoadStatus::kEmpty, "Empty"},
      {LoadStatus::kUnsupportedEncoding, "UnsupportedEncoding"},
      {LoadStatus::kTooDeep, "TooDeep"},
      {LoadStatus::kTooManyAttributes, "TooManyAttributes"},
      {LoadStatus::kTooLarge, "TooLarge"},
      {LoadStatus::kUnterminatedDoctype, "UnterminatedDoctype"},
      {LoadStatus::kMalformed, "Malformed"},
      {LoadStatus::kNoRootElement, "NoRootElement"},
      {LoadStatus::kStopped, "Stopped"},
      {LoadStatus::kNotWellFormed, "NotWellFormed"},
  };
  // The enumerators count up from 0; a value past the last one is no status.
  const int count = static_cast<int>(names.size());
  // The reverse map exposes shared names: emplace() keeps the first status for a name and ignores
  // a second, which leaves this map smaller than names.
  std::map<std::string, LoadStatus> statusByName;
  // Runs one step past the table on purpose. With 16 rows, values 0 to 15 must each have a row and
  // 16 must read "Unknown". An enumerator appended without a row would take value 16, print its
  // own name and fail.
  for (int value = 0; value <= count; ++value) {
    const auto status = static_cast<LoadStatus>(value);
    std::ostringstream streamed;
    streamed << status;
    // Streaming and toString() must agree even for the value that is no status.
    EXPECT_EQ(streamed.str(), tolv::data::dom::xml::toString(status)) << value;
    if (value == count) {
      EXPECT_EQ(streamed.str(), "Unknown") << "a status without a row here";
      continue;
    }
    // Fatal, because names.at() on the next line would throw for a status without a row.
    ASSERT_EQ(names.count(status), 1u) << value;
    EXPECT_EQ(streamed.str(), names.at(status)) << value;
    statusByName.emplace(streamed.str(), status);
  }
  EXPECT_EQ(statusByName.size(), names.size()) << "two statuses share a name";
  for (const auto& entry : statusByName) EXPECT_EQ(names.at(entry.second), entry.first);
}

}  // namespace
