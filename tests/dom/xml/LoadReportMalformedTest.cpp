/*
 * Loads texts that TinyXML rejects and checks that the report explains the failure. Each row goes
 * through parseData() and then parse() on the same serializer, and both must return false with the
 * status kMalformed. The description is checked in pieces instead of as a whole: it must start
 * with TinyXML's own message and then hold certain words in a given order, which leaves the
 * wording between them free. The line and column must match exactly.
 */
#include <tolv/data/dom/xml/LoadReport.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include <tolv/data/dom/xml/XmlSerializer.h>

#include "TestHelpers.h"

namespace {

using tolv::data::dom::test::ScratchDir;
using tolv::data::dom::xml::LoadReport;
using tolv::data::dom::xml::LoadStatus;
using tolv::data::dom::xml::XmlSerializer;

// One rejected text and what its report must say. As the rows are filled by position, a new member
// belongs at the end or in every row.
struct MalformedCase {
  const char* name;
  std::string text;
  // Also marks where the search for the words begins, so a longer prefix moves that start further
  // back in the description.
  std::string tinyXmlDescription;  // what the description starts with
  // Mostly the offending markup, the element it belongs to and the place where that was opened.
  // The order counts: in EndTagMismatch "</confg>" has to come before "<config>".
  std::vector<std::string> words;  // what it holds after that, in this order
  int line;
  int column;
  // Keeps failure messages down to the row's name instead of a dump of its bytes.
  friend void PrintTo(const MalformedCase& c, std::ostream* out) { *out << c.name; }
};

// Adds nothing to the GoogleTest base: it gives the suite its name and the type of its rows.
class LoadReportMalformedTest : public ::testing::TestWithParam<MalformedCase> {};

// TinyXML's description and place stay; what follows the description names the cause.
TEST_P(LoadReportMalformedTest, DescriptionNamesTheCause) {
  const MalformedCase& c = GetParam();
  const ScratchDir dir;
  const std::string file = dir.write("input.xml", c.text);
  XmlSerializer serializer;
  for (const bool fromFile : {false, true}) {
    SCOPED_TRACE(fromFile ? "parse()" : "parseData()");
    // Nothing is loaded partly here: a malformed text must fail through both entry points.
    EXPECT_FALSE(fromFile ? serializer.parse(file, false) : serializer.parseData(c.text, false));
    // Fetched again in each pass, after the load, so that the checks below see this pass's report.
    const LoadReport& report = serializer.getLoadReport();
    EXPECT_EQ(static_cast<int>(report.status), static_cast<int>(LoadStatus::kMalformed));
    // A search backwards from position 0 can match only at index 0, so this tests for a prefix:
    // the result is 0 or npos.
    EXPECT_EQ(report.description.rfind(c.tinyXmlDescription, 0), 0U) << report.description;
    // Starts behind the prefix, so that a word which also occurs in TinyXML's message is not
    // counted as part of the explanation. If the description is shorter than the prefix, find()
    // gives npos and the first word fails.
    std::size_t from = c.tinyXmlDescription.size();
    for (const std::string& word : c.words) {
      // Each search begins where the word before was found, which is what enforces the order.
      from = report.description.find(word, from);
      // Stops the test at the first missing word, since npos is no position from which the
      // remaining words could be looked for.
      ASSERT_NE(from, std::string::npos) << report.description << " lacks " << word;
    }
    EXPECT_EQ(report.line, c.line);
    EXPECT_EQ(report.column, c.column);
  }
}

using Words = std::vector<std::string>;

// Columns count characters, not bytes: in "<a>\xC3\xA9 &#</a>" the two bytes of the accented
// letter take column 4 and the space column 5, so the reference is at column 6. Faults in
// attributes point at an attribute or just behind it: the second x of "<a><b x='1' y='2'
// x='3'/></a>" is at column 19, while "<a x/>" is reported at column 5, after the name. Where a
// text holds two faults, as "<a><c></b>x &# y</a>" does, the row expects the earlier one.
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
        // TinyXML stops at a character reference it cannot read, and names no place or
        // another one.
        MalformedCase{"ReferenceWithoutSemicolonInText", "<a>Use &# here</a>",
                      "Error reading Element value",
                      Words{"character reference &# here", "no ';' follows it"}, 1, 8},
        MalformedCase{"HexReferenceWithoutSemicolonInAValue", "<a v=\"&#x\"/>",
                      "Error parsing Element", Words{"character reference &#x here", "no ';'"}, 1,
                      7},
        MalformedCase{"UpperCaseXInText", "<a>\n&#X41;</a>", "Error reading Element value",
                      Words{"character reference &#X41; here", "nothing but digits"}, 2, 1},
        MalformedCase{"LetterInADecimalReferenceInAValue", "<a b='1' v='&#6a5;'/>",
                      "Error parsing Element",
                      Words{"character reference &#6a5; here", "nothing but digits"}, 1, 13},
        MalformedCase{"ReferenceAfterUtf8", "<a>\xC3\xA9 &#</a>", "Error reading Element value",
                      Words{"character reference &#", "no ';'"}, 1, 6},
        // A fault before such a reference, which the walk steps over, is what TinyXML names.
        MalformedCase{"MismatchedEndTagBeforeAReferenceInText", "<a><c></b>x &# y</a>",
                      "Error reading end tag", Words{"</b>", "<c>"}, 1, 7},
        MalformedCase{"MismatchedEndTagBeforeAReferenceInAValue", "<a><c></b><d v='&#'/></a>",
                      "Error reading end tag", Words{"</b>", "<c>"}, 1, 7},
        MalformedCase{"RepeatedAttributeBeforeAReference", "<a x='1' x='2'>&#</a>",
                      "Error parsing Element", Words{"attribute x", "repeated"}, 1, 10},
        MalformedCase{
            "DeclaredLegacyEncoding", "<?xml version='1.0' encoding='Shift_JIS'?>\n<a x/>",
            "Error reading Attributes", Words{"no value", "Shift_JIS", "byte by byte"}, 2, 5},
        MalformedCase{"DeclaredUtf8IsNotNamed", "<?xml version='1.0' encoding='UTF-8'?><a>",
                      "Error reading Element value", Words{"<a>", "not closed"}, 1, 42}),
    [](const ::testing::TestParamInfo<MalformedCase>& row) { return row.param.name; });

}  // namespace
