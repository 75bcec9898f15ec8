// --get PATH over a fixture, as XPath selects, and every PATH outside the grammar refused.
#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "tools/TolvXmlRun.h"

namespace {

using tolv::tools::test::RunResult;
using tolv::tools::test::runTool;

// --get over paths.xml, which repeats names at several depths and carries an id on every
// element. The outputs of the rows that XPath also reads are xmllint --xpath's selection of
// the same path (with /@X for @X), printed as tolv-xml prints it.
struct PathCase {
  // Becomes the end of the test's name through the generator at the bottom, so googletest wants it
  // unique in the table and made of letters, digits and underscores only.
  const char* name;
  std::vector<std::string> arguments;  // Before the file.
  // 0 for a match, 3 when the document loads but the PATH selects nothing, 2 when the PATH is
  // outside the grammar. The status also decides how err is compared.
  int exitStatus;
  // Matches come in document order. An attribute or a text takes one line; a selected element
  // prints with its whole subtree, so a single match may take several lines.
  std::string out;
  std::string err;  // For exit status 2, what the message starts with.
};

// googletest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the namespace of PathCase. Without it a failed row would be shown as raw bytes.
std::ostream& operator<<(std::ostream& os, const PathCase& row) { return os << row.name; }

// All that standard error holds for exit status 3: the file as the command line names it, then the
// PATH unchanged, quotes and brackets included.
std::string notFound(const std::string& path) { return "paths.xml: " + path + " not found\n"; }

// `step` followed by 10,000 copies of `filter`.
std::string manyTimes(std::string step, const std::string& filter) {
  for (int i = 0; i < 10000; ++i) step += filter;
  return step;
}

// The message of an unsupported PATH: what went wrong, the PATH, a caret `column` characters in.
std::string unsupported(const std::string& why, const std::string& shownPath, std::size_t column) {
  // The PATH and the caret line share an indent of two spaces, so column more spaces put the caret
  // under the character with that index from 0. In shop/shelf[0] the digit has index 11, after the
  // 5 characters of shop/ and the 6 of shelf[. A column equal to the length stands just past the
  // end, as 5 does for shop/. The text stops inside the usage line, whose remainder is not
  // compared.
  return "tolv-xml: --get PATH: " + why + "\n  " + shownPath + "\n  " + std::string(column, ' ') +
         "^\nusage: tolv-xml ";
}

// Expected where a filter fits none of the three forms. The caret marks where the form breaks: 17,
// the exclamation mark, in shop/shelf[@floor!='1'], and 12, one past the end, for shop/shelf[2
// without its bracket.
const char kFilterForms[] = "a filter is [N], [@NAME] or [@NAME='VALUE']";
// Two forms lead here: text() right after //, where the caret stands at 6 in shop//text(), and
// text() as the first step, where it stands at 0.
const char kTextWithoutElement[] = "text() follows an element step, as in A/text()";

const PathCase kPathCases[] = {
    {"ChildSteps", {"--get", "shop/shelf@id"}, 0, "s1\ns2\n", ""},
    {"LeadingSlashAndSlashBeforeAttribute", {"--get", "/shop/shelf/@id"}, 0, "s1\ns2\n", ""},
    {"AnyName", {"--get", "shop/*@id"}, 0, "s1\ns2\nt5\n", ""},
    {"AnyNameAsTheRoot", {"--get", "*@id"}, 0, "s\n", ""},
    {"AnyNameInDocumentOrder", {"--get", "shop/shelf/*@id"}, 0, "b1\nb2\nx1\nb6\nb4\n", ""},
    {"AnyDepth", {"--get", "//book@id"}, 0, "b1\nb2\nb3\nb6\nb4\nb5\n", ""},
    {"AnyDepthFindsTheRoot", {"--get", "//shop@id"}, 0, "s\n", ""},
    {"AnyDepthBelowAStep",
     {"--get", "shop//title/text()"},
     0,
     "Dune\nEmma\nAniara\nKim\nStock\n",
     ""},
    {"AnyDepthGivesEachElementOnce", {"--get", "shop//*//title@id"}, 0, "t1\nt2\nt3\nt4\n", ""},
    {"PositionCountsAmongTheChildrenOfOneElement",
     {"--get", "//book[1]@id"},
     0,
     "b1\nb3\nb4\nb5\n",
     ""},
    {"Position", {"--get", "shop/shelf/book[2]@id"}, 0, "b2\n", ""},
    {"PositionOfAnInnerStep", {"--get", "shop/shelf[2]/book@id"}, 0, "b4\n", ""},
    {"PositionOfAnyName", {"--get", "shop/*[3]@id"}, 0, "t5\n", ""},
    {"HasAttribute", {"--get", "//book[@lang]@id"}, 0, "b1\nb3\nb6\nb4\nb5\n", ""},
    {"AttributeEquals", {"--get", "//book[@lang='en']@id"}, 0, "b1\nb4\n", ""},
    {"AttributeEqualsInDoubleQuotes",
     {"--get", "//book[@lang=\"sv\"]/title/text()"},
     0,
     "Aniara\n",
     ""},
    {"PositionCountsWhatTheFilterBeforeLeft",
     {"--get", "shop/shelf/book[@lang][2]@id"},
     0,
     "b6\n",
     ""},
    {"FilterAfterPosition", {"--get", "//book[1][@lang='en']@id"}, 0, "b1\nb4\n", ""},
    // A filter that repeats one before it in its step changes nothing, however often it is
    // repeated; a position does, and filters of the same name with other tests are no repeats.
    {"RepeatedFilterAfterPosition",
     {"--get", "shop/shelf/book[@lang][2][@lang]@id"},
     0,
     "b6\n",
     ""},
    {"ManyRepeatedFilters",
     {"--get", manyTimes("//book", "[@lang='en']") + "@id"},
     0,
     "b1\nb4\n",
     ""},
    {"RepeatedPosition",
     {"--get", "shop/shelf/book[2][2]"},
     3,
     "",
     notFound("shop/shelf/book[2][2]")},
    {"SameNameOtherTest", {"--get", "//book[@lang][@lang='en']@id"}, 0, "b1\nb4\n", ""},
    {"SameNameOtherValue",
     {"--get", "//book[@lang='en'][@lang='sv']"},
     3,
     "",
     notFound("//book[@lang='en'][@lang='sv']")},
    {"FilterThenAnyDepth", {"--get", "//shelf[@floor='2']//book@id"}, 0, "b4\nb5\n", ""},
    {"AttributeOfAnyName", {"--get", "//*[@floor]/@floor"}, 0, "1\n2\n", ""},
    {"ValueHoldsPathCharacters", {"--get", "//*[@note='a/b [c]']@id"}, 0, "s\n", ""},
    {"Elements",
     {"--get", "shop/shelf[2]"},
     0,
     "shelf floor=\"2\" id=\"s2\"\n  book id=\"b4\" lang=\"en\"\n    title id=\"t4\" \"Kim\"\n"
     "    book id=\"b5\" lang=\"fr\"\n",
     ""},
    {"ElementsAsJson",
     {"--json", "--get", "//book[@lang=\"fr\"]"},
     0,
     "{\"name\":\"book\",\"attributes\":{\"id\":\"b5\",\"lang\":\"fr\"},\"children\":[]}\n",
     ""},
    {"NoSuchPosition", {"--get", "shop/shelf[3]"}, 3, "", notFound("shop/shelf[3]")},
    {"NoSuchValue", {"--get", "//book[@lang='es']"}, 3, "", notFound("//book[@lang='es']")},
    {"NoElementHasTwo", {"--get", "//title[2]"}, 3, "", notFound("//title[2]")},
    {"NoSuchName", {"--get", "shop/box"}, 3, "", notFound("shop/box")},
    {"NoMatchHasText", {"--get", "//book/text()"}, 3, "", notFound("//book/text()")},
    // Differs by design: TinyXML keeps no text of white space alone, where XPath selects the
    // white space between shop's children as text nodes.
    {"WhiteSpaceIsNoText", {"--get", "shop/text()"}, 3, "", notFound("shop/text()")},
    // What XPath has and --get has not, and forms no reader takes.
    {"Parent",
     {"--get", "shop/.."},
     2,
     "",
     unsupported(". and .. are not supported", "shop/..", 5)},
    {"Self", {"--get", "shop/."}, 2, "", unsupported(". and .. are not supported", "shop/.", 5)},
    {"FunctionInAFilter",
     {"--get", "shop/shelf[last()]"},
     2,
     "",
     unsupported(kFilterForms, "shop/shelf[last()]", 11)},
    {"ChildInAFilter",
     {"--get", "shop/shelf[box]"},
     2,
     "",
     unsupported(kFilterForms, "shop/shelf[box]", 11)},
    {"OtherComparison",
     {"--get", "shop/shelf[@floor!='1']"},
     2,
     "",
     unsupported(kFilterForms, "shop/shelf[@floor!='1']", 17)},
    {"UnquotedValue",
     {"--get", "shop/shelf[@floor=1]"},
     2,
     "",
     unsupported(kFilterForms, "shop/shelf[@floor=1]", 18)},
    {"UnclosedQuote",
     {"--get", "shop/shelf[@floor='1]"},
     2,
     "",
     unsupported("the quote is not closed", "shop/shelf[@floor='1]", 18)},
    {"UnclosedFilter",
     {"--get", "shop/shelf[2"},
     2,
     "",
     unsupported(kFilterForms, "shop/shelf[2", 12)},
    {"SpaceInAFilter",
     {"--get", "shop/shelf[ 2]"},
     2,
     "",
     unsupported(kFilterForms, "shop/shelf[ 2]", 11)},
    {"PositionZero",
     {"--get", "shop/shelf[0]"},
     2,
     "",
     unsupported("positions count from 1", "shop/shelf[0]", 11)},
    {"PositionTooLarge",
     {"--get", "shop/shelf[99999999999999999999]"},
     2,
     "",
     unsupported("the position is too large", "shop/shelf[99999999999999999999]", 11)},
    {"Union", {"--get", "shop|shop"}, 2, "", unsupported("expected /, //, [ or @", "shop|shop", 4)},
    {"StepAfterText",
     {"--get", "shop/text()/title"},
     2,
     "",
     unsupported("text() ends the PATH", "shop/text()/title", 11)},
    // text() where a step must name elements; the caret stands under it.
    {"TextAtAnyDepth",
     {"--get", "shop//text()"},
     2,
     "",
     unsupported(kTextWithoutElement, "shop//text()", 6)},
    {"TextAsTheOnlyStep",
     {"--get", "text()"},
     2,
     "",
     unsupported(kTextWithoutElement, "text()", 0)},
    {"OtherFunction",
     {"--get", "shop/node()"},
     2,
     "",
     unsupported("no function is supported but text(), at the end after an element step "
                 "(A/text())",
                 "shop/node()", 9)},
    {"StepAfterAttribute",
     {"--get", "shop@id/x"},
     2,
     "",
     unsupported("@NAME ends the PATH", "shop@id/x", 7)},
    {"AnyAttribute",
     {"--get", "shop/@*"},
     2,
     "",
     unsupported("expected NAME after @", "shop/@*", 6)},
    {"AttributeAtAnyDepth",
     {"--get", "//@id"},
     2,
     "",
     unsupported("expected NAME or *", "//@id", 2)},
    {"Axis",
     {"--get", "child::shop"},
     2,
     "",
     unsupported("axes (::) are not supported", "child::shop", 5)},
    {"EndsWithASlash", {"--get", "shop/"}, 2, "", unsupported("expected NAME or *", "shop/", 5)},
    {"ThreeSlashes",
     {"--get", "shop///shelf"},
     2,
     "",
     unsupported("expected NAME or *", "shop///shelf", 6)},
    {"OnlyASlash", {"--get", "/"}, 2, "", unsupported("expected NAME or *", "/", 1)},
    {"NameStartsWithADigit",
     {"--get", "shop/1a"},
     2,
     "",
     unsupported("expected NAME or *", "shop/1a", 5)},
    // The caret counts characters as the terminal shows them: an escape takes four, a
    // two-byte character one.
    {"CaretUnderEscapedPath",
     {"--get", "*[@a='\x1b\xc3\xa9']|x"},
     2,
     "",
     unsupported("expected /, //, [ or @", "*[@a='\\x1B\xc3\xa9']|x", 13)},
};

// Keeps no state: a row runs the tool once over the same fixture, so rows depend neither on one
// another nor on their order.
class TolvXmlPathTest : public testing::TestWithParam<PathCase> {};

// The selected values go to standard output and a refusal or a miss to standard error, so the
// unused stream is expected empty and a message on the wrong one fails the row.
TEST_P(TolvXmlPathTest, SelectsAsXPathOrRefusesWithACaret) {
  const PathCase& row = GetParam();
  // A copy, since the parameter is const. The file is added last, behind the PATH that --get takes
  // as its value.
  std::vector<std::string> arguments = row.arguments;
  arguments.push_back("paths.xml");
  // Input and setting stay at their defaults. The tool runs in its test data folder, which is why
  // paths.xml needs no folder here and shows none in the messages.
  const RunResult result = runTool(arguments);
  EXPECT_EQ(result.exitStatus, row.exitStatus);
  EXPECT_EQ(result.out, row.out);
  // A refusal goes on with the usage text, so only its start is compared. A message shorter than
  // row.err still fails, because substr then returns less than is expected.
  if (row.exitStatus == 2) {
    EXPECT_EQ(result.err.substr(0, row.err.size()), row.err);
  } else {
    // For exit status 0 row.err is empty, so even a stray warning about the fixture fails the row.
    EXPECT_EQ(result.err, row.err);
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, TolvXmlPathTest, testing::ValuesIn(kPathCases),
                         [](const testing::TestParamInfo<PathCase>& row) {
                           return std::string(row.param.name);
                         });

// --get over namespaces.xml: a default namespace, the prefixes dc and media, and names
// without a prefix. Names match as written; *:NAME matches NAME after any prefix.
const PathCase kNamespaceCases[] = {
    {"AnyPrefix", {"--get", "//*:title/text()"}, 0, "Feed\nOne\nEins\nEtt\nTop\n", ""},
    {"NoPrefixAsWritten", {"--get", "//title/text()"}, 0, "Feed\nOne\n", ""},
    {"PrefixAsWritten", {"--get", "//dc:title/text()"}, 0, "Eins\nTop\n", ""},
    {"AnyPrefixInEveryStep", {"--get", "*:feed/*:entry/*:title[3]@type"}, 0, "plain\n", ""},
    {"DeclarationsAreAttributes",
     {"--get", "feed@xmlns:media"},
     0,
     "http://search.yahoo.com/mrss/\n",
     ""},
    {"AnyPrefixNeedsAName",
     {"--get", "//*:"},
     2,
     "",
     unsupported("expected NAME after *:", "//*:", 4)},
};

class TolvXmlNamespaceTest : public testing::TestWithParam<PathCase> {};

TEST_P(TolvXmlNamespaceTest, MatchesNamesAsWrittenOrAfterAnyPrefix) {
  const PathCase& row = GetParam();
  std::vector<std::string> arguments = row.arguments;
  arguments.push_back("namespaces.xml");
  const RunResult result = runTool(arguments);
  EXPECT_EQ(result.exitStatus, row.exitStatus);
  EXPECT_EQ(result.out, row.out);
  EXPECT_EQ(row.exitStatus == 2 ? result.err.substr(0, row.err.size()) : result.err, row.err);
}

INSTANTIATE_TEST_SUITE_P(Namespaces, TolvXmlNamespaceTest, testing::ValuesIn(kNamespaceCases),
                         [](const testing::TestParamInfo<PathCase>& row) {
                           return std::string(row.param.name);
                         });

}  // namespace
