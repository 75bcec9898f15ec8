#include <tolv/data/dom/xml/LoadReport.h>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <tolv/data/dom/xml/XmlSerializer.h>

#include "TestHelpers.h"

namespace {

using tolv::data::dom::NodePtr;
using tolv::data::dom::test::render;
using tolv::data::dom::test::repeat;
using tolv::data::dom::test::ScratchDir;
using tolv::data::dom::test::withAttributes;
using tolv::data::dom::xml::LoadReport;
using tolv::data::dom::xml::LoadStatus;
using tolv::data::dom::xml::XmlSerializer;

const std::string kTooDeepDescription =
    "nested deeper than " + std::to_string(XmlSerializer::kMaxDepth) + " levels";
const std::string kTooManyAttributesDescription =
    "more than " + std::to_string(XmlSerializer::kMaxAttributes) + " attributes on one element";

void expectReport(const LoadReport& got, LoadStatus status, const std::string& description,
                  int line, int column) {
  EXPECT_EQ(static_cast<int>(got.status), static_cast<int>(status));
  EXPECT_EQ(got.description, description);
  EXPECT_EQ(got.line, line);
  EXPECT_EQ(got.column, column);
}

bool succeeds(LoadStatus status) {
  return status == LoadStatus::kLoaded || status == LoadStatus::kLoadedPartly;
}

struct TextCase {
  const char* name;
  std::string text;
  LoadStatus status;
  std::string description;
  int line;
  int column;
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
  XmlSerializer serializer;
  int notifications = 0;
  serializer.connectNodeParsed([&notifications](const NodePtr&) { ++notifications; });
  serializer.connectAttributeParsed([&notifications](const std::string&) { ++notifications; });
  for (const bool fromFile : {false, true}) {
    for (const bool emitSignals : {false, true}) {
      SCOPED_TRACE(std::string(fromFile ? "parse()" : "parseData()") +
                   (emitSignals ? " notifying" : " quiet"));
      ASSERT_TRUE(serializer.parseData("<previous/>", false));
      notifications = 0;
      const bool loaded = fromFile ? serializer.parse(file, emitSignals)
                                   : serializer.parseData(c.text, emitSignals);
      EXPECT_EQ(loaded, succeeds(c.status));
      EXPECT_EQ(static_cast<bool>(serializer.getDocumentNode()), loaded);
      if (!loaded || !emitSignals) {
        EXPECT_EQ(notifications, 0);
      }
      expectReport(serializer.getLoadReport(), c.status, c.description, c.line, c.column);
    }
  }
}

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
        TextCase{"ByteOrderMarkAlone", "\xEF\xBB\xBF", LoadStatus::kEmpty,
                 "nothing but white space", 0, 0},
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

struct DroppedCase {
  const char* name;
  std::string text;
  LoadStatus status;
  const char* tree;  // the tree loaded, "<none>" when the load fails
  std::string description;
  int line;
  int column;
  friend void PrintTo(const DroppedCase& c, std::ostream* out) { *out << c.name; }
};

class LoadReportDroppedTest : public ::testing::TestWithParam<DroppedCase> {};

// What TinyXML reads but keeps out of the tree is named with its place, and the tree and the
// result of the load stay what they were.
TEST_P(LoadReportDroppedTest, NamesTheFirstDroppedContent) {
  const DroppedCase& c = GetParam();
  const ScratchDir dir;
  const std::string file = dir.write("input.xml", c.text);
  XmlSerializer serializer;
  for (const bool fromFile : {false, true}) {
    SCOPED_TRACE(fromFile ? "parse()" : "parseData()");
    const bool loaded =
        fromFile ? serializer.parse(file, false) : serializer.parseData(c.text, false);
    EXPECT_EQ(loaded, succeeds(c.status));
    EXPECT_EQ(render(serializer.getDocumentNode()), c.tree);
    expectReport(serializer.getLoadReport(), c.status, c.description, c.line, c.column);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoadReportDroppedTest,
    ::testing::Values(
        DroppedCase{"NameStartingWithColon", "<a>\n  <:b x='1'/><c/></a>",
                    LoadStatus::kLoadedPartly, "a(c)",
                    "an element TinyXML cannot read is not part of the tree: <:b x='1'/>", 2, 3},
        DroppedCase{"NameStartingWithDigit", "<a><c/><1b x='>'/></a>", LoadStatus::kLoadedPartly,
                    "a(c)", "an element TinyXML cannot read is not part of the tree: <1b x='>", 1,
                    8},
        DroppedCase{"UnknownMarkup", "<a><!foo></a>", LoadStatus::kLoadedPartly, "a",
                    "markup TinyXML cannot read is not part of the tree: <!foo>", 1, 4},
        DroppedCase{"FirstOfSeveral", "<a><b><!x></b><:c/></a><d/>", LoadStatus::kLoadedPartly,
                    "a(b)", "markup TinyXML cannot read is not part of the tree: <!x>", 1, 7},
        DroppedCase{"BeforeTheRoot", "<?xml version='1.0'?>\n<:b/><a/>", LoadStatus::kLoadedPartly,
                    "a", "an element TinyXML cannot read is not part of the tree: <:b/>", 2, 1},
        DroppedCase{"CdataBeforeTheRoot", "<![CDATA[x]]><a/>", LoadStatus::kLoadedPartly, "a",
                    "text before the root element is not part of the tree: <![CDATA[x]]>", 1, 1},
        DroppedCase{"LongQuoteIsCut", "<a><:" + std::string(50, 'b') + "/></a>",
                    LoadStatus::kLoadedPartly, "a",
                    "an element TinyXML cannot read is not part of the tree: <:" +
                        std::string(38, 'b') + "...",
                    1, 4},
        DroppedCase{"QuoteEndsAtTheLine", "<a><!x\ny></a>", LoadStatus::kLoadedPartly, "a",
                    "markup TinyXML cannot read is not part of the tree: <!x", 1, 4},
        DroppedCase{"UnterminatedCommentAfterTheRoot", "<a/>\n<!-- never closed <b/>",
                    LoadStatus::kLoadedPartly, "a",
                    "a comment after the root element never ends, and what it holds is not part "
                    "of the tree: <!-- never closed <b/>",
                    2, 1},
        DroppedCase{"EndTagsAfterTheRoot", "<a/></b></c>", LoadStatus::kLoadedPartly, "a",
                    "an end tag after the root element is not part of the tree: </b>", 1, 5},
        DroppedCase{"DeclarationAfterTheRoot", "<a/> <?XML version='1.0'?>",
                    LoadStatus::kLoadedPartly, "a",
                    "an XML declaration after the root element is not part of the tree: <?XML "
                    "version='1.0'?>",
                    1, 6},
        DroppedCase{"DoctypeAfterTheRoot", "<a/><!-- c --><!DOCTYPE a>", LoadStatus::kLoadedPartly,
                    "a", "a DOCTYPE after the root element is not part of the tree: <!DOCTYPE a>",
                    1, 15},
        DroppedCase{"UnknownAfterTheRoot", "<a/><:b/>", LoadStatus::kLoadedPartly, "a",
                    "markup TinyXML cannot read after the root element is not part of the tree: "
                    "<:b/>",
                    1, 5},
        DroppedCase{"UnterminatedInstructionAfterTheRoot", "<a/><?pi <b", LoadStatus::kLoadedPartly,
                    "a",
                    "markup TinyXML cannot read after the root element is not part of the tree: "
                    "<?pi <b",
                    1, 5},
        // TinyXML ends an instruction at its first '>': the rest is text of the root.
        DroppedCase{"InstructionWithAngleBracket", "<a><?pi x > y?></a><?pi >?>",
                    LoadStatus::kLoadedPartly, "a",
                    "TinyXML ends a processing instruction at its first '>', not at '?>', and "
                    "reads what follows as text: <?pi x >",
                    1, 4},
        DroppedCase{"InstructionWithAngleBracketAfterTheRoot", "<a><?pi?></a>\n<?pi >?>",
                    LoadStatus::kLoadedPartly, "a",
                    "TinyXML ends a processing instruction at its first '>', not at '?>', and "
                    "reads what follows as text: <?pi >",
                    2, 1},
        // One that ends at a '>' before markup leaves no text behind.
        DroppedCase{"InstructionWithoutQuestionMarkBeforeMarkup", "<a><?pi>\n<b/></a>",
                    LoadStatus::kLoaded, "a(b)", "", 0, 0},
        // TinyXML drops the '&' of every reference it does not expand, and reads on.
        DroppedCase{"EntityDeclaredInTheSubset",
                    "<!DOCTYPE a [<!ENTITY e \"<b/>\">]>\n<a>x &e;</a>", LoadStatus::kLoadedPartly,
                    "a",
                    "the entity reference &e; is not expanded: TinyXML reads no DTD, and keeps e; "
                    "as text",
                    2, 6},
        DroppedCase{"EntityInAnAttributeValue", "<a><b v='&#x41;&nbsp;'/></a>",
                    LoadStatus::kLoadedPartly, "a(b[v=Anbsp;])",
                    "the entity reference &nbsp; is not expanded: TinyXML reads no DTD, and keeps "
                    "nbsp; as text",
                    1, 16},
        DroppedCase{"BareAmpersand", "<a>x&y</a>", LoadStatus::kLoadedPartly, "a",
                    "TinyXML drops an '&' that starts no reference: &y", 1, 5},
        DroppedCase{"PredefinedEntityWithoutSemicolon", "<a v='&amp'>&lt;</a>",
                    LoadStatus::kLoadedPartly, "a[v=amp]",
                    "TinyXML drops an '&' that starts no reference: &amp", 1, 7},
        DroppedCase{"EntityAfterADroppedElement", "<a><:b/>&e;</a>", LoadStatus::kLoadedPartly, "a",
                    "an element TinyXML cannot read is not part of the tree: <:b/>", 1, 4},
        // Where TinyXML reads no reference, or keeps nothing of it in the tree, an '&' changes
        // nothing: predefined entities, character references, comments, CDATA sections, values
        // without quotes, the XML declaration, the DOCTYPE.
        DroppedCase{"AmpersandsTheTreeKeeps",
                    "<?xml version='1.0&x;'?><!DOCTYPE a [<!ENTITY e '&f;'>]><a v=x&y w='&quot;"
                    "&#65;'>&amp;&lt;&gt;&apos;<!-- &c; --><![CDATA[&d;]]></a>",
                    LoadStatus::kLoaded, "a[v=x&y,w=\"A]", "", 0, 0},
        DroppedCase{"InstructionsAndCommentsChangeNothing",
                    "<?pi?><!-- c --><!DOCTYPE a><a><?pi x?><?xml-stylesheet href='s'?><!-- c "
                    "--><b/></a><?pi?><?xml-stylesheet?><!-- c -->",
                    LoadStatus::kLoaded, "a(b)", "", 0, 0},
        DroppedCase{"OnlyElementUnreadable", "<!-- c -->\n <:foo/>", LoadStatus::kNoRootElement,
                    "<none>", "no root element: TinyXML cannot read the element <:foo/>", 2, 2},
        DroppedCase{"OnlyMarkupUnreadable", "<!foo>", LoadStatus::kNoRootElement, "<none>",
                    "no root element: TinyXML cannot read <!foo>", 1, 1},
        DroppedCase{"TextBeforeTheRoot", "\xC3\xA9\xC3\xA9<r/>", LoadStatus::kNoRootElement,
                    "<none>", "no root element: text stands before the root element", 1, 1},
        DroppedCase{"InstructionWithAngleBracketBeforeTheRoot",
                    "<?xml version='1.0'?>\n<?pi x > y?><r/>", LoadStatus::kNoRootElement, "<none>",
                    "no root element: TinyXML ends a processing instruction at its first '>', not "
                    "at '?>', and what follows stands as text before the root element: <?pi x >",
                    2, 1},
        DroppedCase{"TextAfterTheDeclaration", "<?xml version='1.0'?>\njunk<r/>",
                    LoadStatus::kNoRootElement, "<none>",
                    "no root element: text stands before the root element", 2, 1},
        DroppedCase{"CommentHidesTheRoot", "<!-- <a/>", LoadStatus::kNoRootElement, "<none>",
                    "no root element: a comment never ends", 1, 1}),
    [](const ::testing::TestParamInfo<DroppedCase>& row) { return row.param.name; });

struct MalformedCase {
  const char* name;
  std::string text;
  std::string tinyXmlDescription;  // what the description starts with
  std::vector<std::string> words;  // what it holds after that, in this order
  int line;
  int column;
  friend void PrintTo(const MalformedCase& c, std::ostream* out) { *out << c.name; }
};

class LoadReportMalformedTest : public ::testing::TestWithParam<MalformedCase> {};

// TinyXML's description and place stay; what follows the description names the cause.
TEST_P(LoadReportMalformedTest, DescriptionNamesTheCause) {
  const MalformedCase& c = GetParam();
  const ScratchDir dir;
  const std::string file = dir.write("input.xml", c.text);
  XmlSerializer serializer;
  for (const bool fromFile : {false, true}) {
    SCOPED_TRACE(fromFile ? "parse()" : "parseData()");
    EXPECT_FALSE(fromFile ? serializer.parse(file, false) : serializer.parseData(c.text, false));
    const LoadReport& report = serializer.getLoadReport();
    EXPECT_EQ(static_cast<int>(report.status), static_cast<int>(LoadStatus::kMalformed));
    EXPECT_EQ(report.description.rfind(c.tinyXmlDescription, 0), 0U) << report.description;
    std::size_t from = c.tinyXmlDescription.size();
    for (const std::string& word : c.words) {
      from = report.description.find(word, from);
      ASSERT_NE(from, std::string::npos) << report.description << " lacks " << word;
    }
    EXPECT_EQ(report.line, c.line);
    EXPECT_EQ(report.column, c.column);
  }
}

using Words = std::vector<std::string>;

INSTANTIATE_TEST_SUITE_P(
    Cases, LoadReportMalformedTest,
    ::testing::Values(
        MalformedCase{"EndTagMismatch", "<config>text</confg>", "Error reading end tag",
                      Words{"</confg>", "<config>", "line 1, column 1"}, 1, 13},
        MalformedCase{"EndTagOfAnOuterElement", "<a>\n <b><c/>\n</a></b>", "Error reading end tag",
                      Words{"</a>", "<b>", "line 2, column 2"}, 3, 1},
        MalformedCase{"EndTagAfterAClosedChild", "<a><b></b><c/> </x>", "Error reading end tag",
                      Words{"</x>", "<a>", "line 1, column 1"}, 1, 16},
        MalformedCase{"EndTagWithMoreThanItsName", "<a><b></b x></a>", "Error reading end tag",
                      Words{"<b>", "line 1, column 4", "more than its name"}, 1, 11},
        MalformedCase{"EndTagWithWhiteSpaceBeforeItsName", "<a>\n<b></ b></a>",
                      "Error reading end tag",
                      Words{"</ b>", "<b>", "line 2, column 1", "no white space after '</'"}, 2, 4},
        MalformedCase{"TextEndsInsideAStartTagName", "<a>\n  <comme", "Failed to read Element name",
                      Words{"the text ends inside the start tag of <comme>"}, 2, 4},
        MalformedCase{"EndTagCutByTheEnd", "<a><b></b", "Error reading end tag at the end",
                      Words{"end tag of <b>", "line 1, column 4"}, 1, 10},
        MalformedCase{"RootLeftOpen", "<root>\n<b/>\n", "Error reading end tag",
                      Words{"<root>", "line 1, column 1", "not closed"}, 3, 1},
        MalformedCase{"ChildLeftOpen", "<a>\n  <b>text", "Error reading Element value at the end",
                      Words{"<b>", "line 2, column 3", "not closed"}, 2, 10},
        MalformedCase{"RepeatedAttribute", "<a><b x='1' y='2' x='3'/></a>", "Error parsing Element",
                      Words{"attribute x", "repeated"}, 1, 19},
        MalformedCase{"AttributeWithoutValue", "<a x/>", "Error reading Attributes",
                      Words{"attribute x", "no value"}, 1, 5},
        MalformedCase{"AttributeWithoutEquals", "<a key y='1'/>", "Error reading Attributes",
                      Words{"attribute key", "no value"}, 1, 8},
        MalformedCase{"UnterminatedValue", "<a x=\"1/>\n</a>", "Error parsing Element",
                      Words{"attribute x", "never ends"}, 1, 4},
        MalformedCase{"QuoteInsideUnquotedValue", "<a b=c\"/>", "Error reading Attributes",
                      Words{"attribute b", "quote"}, 1, 7},
        MalformedCase{"CommentNeverClosed", "<a>\n<!-- x </a>", "Error reading Element value",
                      Words{"comment", "line 2, column 1", "never ends"}, 2, 12},
        MalformedCase{"CdataNeverClosed", "<a><![CDATA[ x</a>", "Error reading Element value",
                      Words{"CDATA section", "line 1, column 4", "never ends"}, 1, 19},
        MalformedCase{"DeclarationNeverClosed", "<a><?xml version='1.0'",
                      "Error reading Element value",
                      Words{"XML declaration", "line 1, column 4", "never ends"}, 1, 23},
        MalformedCase{
            "DeclaredLegacyEncoding", "<?xml version='1.0' encoding='Shift_JIS'?>\n<a x/>",
            "Error reading Attributes", Words{"no value", "Shift_JIS", "byte by byte"}, 2, 5},
        MalformedCase{"DeclaredUtf8IsNotNamed", "<?xml version='1.0' encoding='UTF-8'?><a>",
                      "Error reading Element value", Words{"<a>", "not closed"}, 1, 42}),
    [](const ::testing::TestParamInfo<MalformedCase>& row) { return row.param.name; });

TEST(LoadReportFileTest, FilesThatHoldNoText) {
  const ScratchDir dir;
  ASSERT_EQ(mkfifo((dir.path() + "/fifo").c_str(), 0600), 0);
  ASSERT_EQ(symlink("loop", (dir.path() + "/loop").c_str()), 0);
  const std::string file = dir.write("file.xml", "<a/>");
  const struct {
    std::string path;
    LoadStatus status;
    std::string description;
  } cases[] = {
      {dir.path() + "/missing.xml", LoadStatus::kNoSuchFile, "no such file"},
      {file + "/below-a-file.xml", LoadStatus::kNoSuchFile, "no such file"},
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
  ASSERT_EQ(chmod(file.c_str(), 0), 0);
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  const bool asRoot = geteuid() == 0;
  if (asRoot && seteuid(65534) != 0) GTEST_SKIP() << "runs as root and cannot become nobody";
  XmlSerializer serializer;
  const bool loaded = serializer.parse(file, false);
  if (asRoot) {
    ASSERT_EQ(seteuid(0), 0);
  }
  EXPECT_FALSE(loaded);
  expectReport(serializer.getLoadReport(), LoadStatus::kUnreadable,
               "cannot be read: Permission denied", 0, 0);
}

TEST(LoadReportStateTest, ResetAndSuccessClearAnEarlierReport) {
  XmlSerializer serializer;
  expectReport(serializer.getLoadReport(), LoadStatus::kNothingLoaded, "", 0, 0);
  EXPECT_FALSE(serializer.parseData("<a>\n<b>\n</a>", false));
  EXPECT_TRUE(serializer.parseData("<a/>", false));
  expectReport(serializer.getLoadReport(), LoadStatus::kLoaded, "", 0, 0);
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
  serializer.connectNodeParsed([&](const NodePtr& node) {
    seenBySlot = serializer.getLoadReport().description;
    if (node->getName() == "b") throw std::runtime_error("stop");
  });
  EXPECT_THROW(serializer.parseData("<a><b/></a>\n<c/>", true), std::runtime_error);
  EXPECT_TRUE(serializer.getDocumentNode());
  expectReport(serializer.getLoadReport(), LoadStatus::kLoadedPartly,
               "a second top-level element is not part of the tree", 2, 1);
  EXPECT_EQ(seenBySlot, serializer.getLoadReport().description);
}

// Every status by the name scripts and logs rely on: written out here, so a renamed or
// reordered enumerator fails.
TEST(LoadStatusNameTest, EveryStatusHasItsOwnStableName) {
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
  };
  // The enumerators count up from 0; a value past the last one is no status.
  const int count = static_cast<int>(names.size());
  std::map<std::string, LoadStatus> statusByName;
  for (int value = 0; value <= count; ++value) {
    const auto status = static_cast<LoadStatus>(value);
    std::ostringstream streamed;
    streamed << status;
    EXPECT_EQ(streamed.str(), tolv::data::dom::xml::toString(status)) << value;
    if (value == count) {
      EXPECT_EQ(streamed.str(), "Unknown") << "a status without a row here";
      continue;
    }
    ASSERT_EQ(names.count(status), 1u) << value;
    EXPECT_EQ(streamed.str(), names.at(status)) << value;
    statusByName.emplace(streamed.str(), status);
  }
  EXPECT_EQ(statusByName.size(), names.size()) << "two statuses share a name";
  for (const auto& entry : statusByName) EXPECT_EQ(names.at(entry.second), entry.first);
}

}  // namespace
