#include "tinyxml/TinyXmlReading.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "MeasuredText.h"

namespace {

using tolv::data::dom::xml::TinyXmlReading;
using tolv::data::dom::xml::WalkVerdict;
using tolv::data::dom::xml::test::kAttributes;
using tolv::data::dom::xml::test::kDepth;
using tolv::data::dom::xml::test::Measured;

// Deepest element level of what TinyXML built, even where it stopped with an error.
int depthOf(const TiXmlNode* node) {
  int deepest = 0;
  for (const TiXmlElement* child = node->FirstChildElement(); child != nullptr;
       child = child->NextSiblingElement()) {
    deepest = std::max(deepest, 1 + depthOf(child));
  }
  return deepest;
}

struct WalkCase {
  const char* name;
  std::string xml;
  WalkVerdict verdict;
  friend void PrintTo(const WalkCase& c, std::ostream* out) { *out << c.name; }
};

class TinyXmlReadingWalkTest : public ::testing::TestWithParam<WalkCase> {};

// With a depth limit of 4 and an attribute limit of 3. Each depth verdict is checked against
// the depth TinyXML itself reaches on the prepared text: the cases are ones where a walk that
// reads bytes more simply than TinyXML would count too little or too much.
TEST_P(TinyXmlReadingWalkTest, MeasuresWhatTinyXmlWillRead) {
  const Measured measured(GetParam().xml);
  const WalkVerdict verdict = measured.verdict;
  EXPECT_EQ(verdict, GetParam().verdict);
  if (verdict != WalkVerdict::kReady && verdict != WalkVerdict::kTooDeep) return;
  TiXmlDocument document;
  document.Parse(measured.text.text(), nullptr, measured.encoding());
  EXPECT_EQ(verdict == WalkVerdict::kTooDeep, depthOf(&document) > kDepth) << depthOf(&document);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TinyXmlReadingWalkTest,
    ::testing::Values(
        WalkCase{"AtTheDepthLimit", "<a><b><c><d/></c></b></a>", WalkVerdict::kReady},
        WalkCase{"OnePastTheDepthLimit", "<a><b><c><d><e/></d></c></b></a>", WalkVerdict::kTooDeep},
        WalkCase{"SiblingsDoNotNest", "<a><b/><b/><b><c><d/></c></b><b/></a>", WalkVerdict::kReady},
        WalkCase{"SpacesInTags", "<a ><b ><c\n><d\t><e/></d ></c ></b ></a >",
                 WalkVerdict::kTooDeep},
        WalkCase{"TopLevelElementsStartOver", "<a><b><c/></b></a><a><b><c><d/></c></b></a>",
                 WalkVerdict::kReady},
        WalkCase{"AttributesAtTheLimit", "<a x='1' y=\"2\" z=3/>", WalkVerdict::kReady},
        WalkCase{"AttributesOnePast", "<a><b w='' x='' y='' z=''/></a>",
                 WalkVerdict::kTooManyAttributes},
        WalkCase{"MarkupInsideQuotedValues", "<a v='<b><c><d><e>' w=\"<x><y>\"/>",
                 WalkVerdict::kReady},
        WalkCase{"MarkupInsideComments", "<a><!--<b><c><d><e>--></a>", WalkVerdict::kReady},
        WalkCase{"MarkupInsideCdata", "<a><![CDATA[<b><c><d><e>]]></a>", WalkVerdict::kReady},
        WalkCase{"MarkupInsideProcessingInstructions", "<a><?p <b><c><d><e> ?></a>",
                 WalkVerdict::kReady},
        WalkCase{"MarkupInsideTheDoctypeSubset", "<!DOCTYPE a [<!ENTITY e '<b><c><d><e>'>]><a/>",
                 WalkVerdict::kReady},
        // TinyXML reads a numeric reference up to the next ';' and checks only the digits
        // right before it: here it reads past the first quote and the "<!--" to a later one.
        WalkCase{"ReferenceReadsPastTheQuote",
                 "<a v='&#x'<!--'x1;'><b><c><d><e/></d></c></b></a>-->", WalkVerdict::kTooDeep},
        WalkCase{"ReferenceHidesTags", "<a v='&#x'><b><c><d><e>x1;'/>", WalkVerdict::kReady},
        // In UTF-8 a lead byte takes the bytes after it, here the quote and the '<'.
        WalkCase{"LeadByteTakesTheQuoteInUtf8",
                 "\xEF\xBB\xBF<a v='\xE0'<!--'><b><c><d><e/></d></c></b></a>-->",
                 WalkVerdict::kTooDeep},
        WalkCase{"DeclarationSwitchesToUtf8",
                 "<?xml version='1.0'?><a v='\xE0'<!--'><b><c><d><e/></d></c></b></a>-->",
                 WalkVerdict::kTooDeep},
        WalkCase{"EncodingWrittenAsReferences",
                 "<?xml encoding='&#85;TF-8'?><a v='\xE0'<!--'><b><c><d><e/></d></c></b></a>-->",
                 WalkVerdict::kTooDeep},
        WalkCase{"LegacyDeclarationKeepsBytes",
                 "<?xml encoding='ISO-8859-1'?><a v='\xE0'<!--'><b><c><d><e/></d></c></b></a>-->",
                 WalkVerdict::kReady},
        WalkCase{"BytesWithoutDeclaration", "<a v='\xE0'<!--'><b><c><d><e/></d></c></b></a>-->",
                 WalkVerdict::kReady},
        WalkCase{"LeadByteTakesTheTagInText", "\xEF\xBB\xBF<a>\xE0<b><c><d><e></a>",
                 WalkVerdict::kReady},
        WalkCase{"ReadingStopsAtTopLevelText", "<a/>text<a><b><c><d><e/></d></c></b></a>",
                 WalkVerdict::kReady},
        WalkCase{"ReadingStopsAtABrokenEndTag", "<a></a x><a><b><c><d><e/></d></c></b></a>",
                 WalkVerdict::kReady},
        WalkCase{"UnterminatedSubset", "<!DOCTYPE a [<!ELEMENT a EMPTY><a/>",
                 WalkVerdict::kUnterminatedDoctype},
        WalkCase{"UnterminatedLiteralInSubset", "<!DOCTYPE a [<!ENTITY e 'v>]><a/>",
                 WalkVerdict::kUnterminatedDoctype},
        WalkCase{"UnterminatedCommentInSubset", "<!DOCTYPE a [<!-- ]> --><a/>",
                 WalkVerdict::kUnterminatedDoctype}),
    [](const ::testing::TestParamInfo<WalkCase>& row) { return row.param.name; });

// The walk steps over runs of plain bytes and over names several bytes at a time. A byte
// that changes TinyXML's stepping must be seen at every position within such a block, and a
// run that reaches the end of the text must stop at the padding (a sanitizer build checks
// that no load leaves the buffer). Each text is checked against the depth TinyXML reaches.
TEST(TinyXmlReadingRunTest, SeesEveryByteThatStepsTinyXmlInsideLongRuns) {
  const struct {
    const char* name;
    std::string before;
    std::string after;
  } kShapes[] = {
      {"lead byte in a value", "\xEF\xBB\xBF<a v='", "\xE0'<!--'><b><c><d><e/></d></c></b></a>-->"},
      {"lead byte in text", "\xEF\xBB\xBF<a>", "\xE0<b><c><d><e></a>"},
      {"quote in a value", "<a v='", "'><b><c><d><e/></d></c></b></a>"},
      {"entity in a value", "<a v='", "&#x'<!--'x1;'><b><c><d><e/></d></c></b></a>-->"},
      {"tag after text", "<a>", "<b><c><d><e/></d></c></b></a>"},
      {"end of a long name", "<a", " v='1'><b><c><d><e/></d></c></b></a>"},
      {"run to the end of the text", "<a><b><c><d><e v='", ""},
      {"text to the end of the text", "<a><b><c><d><e>", ""},
  };
  for (const auto& shape : kShapes) {
    for (std::size_t length = 0; length <= 40; ++length) {
      const std::string xml = shape.before + std::string(length, 'n') + shape.after;
      const Measured measured(xml);
      TiXmlDocument document;
      document.Parse(measured.text.text(), nullptr, measured.encoding());
      EXPECT_EQ(measured.verdict == WalkVerdict::kTooDeep, depthOf(&document) > kDepth)
          << shape.name << ", run of " << length;
    }
  }
}

// The walk crosses names eight bytes at a time through its table of byte classes. Every byte
// value, at every position within a block, must end or continue a name just as TinyXML takes
// it, in an element's name, an attribute's name and an end tag; a step that differs changes
// how deep TinyXML's reading goes.
TEST(TinyXmlReadingRunTest, TellsNameBytesAsTinyXmlDoes) {
  const auto shapes = [](const std::string& name) {
    return std::vector<std::string>{
        "<a" + name + " v='1'><b><c><d><e/></d></c></b></a>",
        "<a v" + name + "='1'><b><c><d><e/></d></c></b></a>",
        "<r><a" + name + "></a" + name + "><b><c><d><e/></d></c></b></r>"};
  };
  for (int byte = 1; byte < 256; ++byte) {
    for (std::size_t position = 0; position <= 17; ++position) {
      const std::string name = std::string(position, 'n') + static_cast<char>(byte) + "n";
      for (const std::string& xml : shapes(name)) {
        const Measured measured(xml);
        TiXmlDocument document;
        document.Parse(measured.text.text(), nullptr, measured.encoding());
        EXPECT_EQ(measured.verdict == WalkVerdict::kTooDeep, depthOf(&document) > kDepth)
            << "byte " << byte << " after " << position << " in " << xml;
      }
    }
  }
}

// TinyXML reads "<!DOCTYPE" and the subset's blank in place of it.
std::string blanked(const std::string& subset) {
  std::string blank = subset;
  for (char& c : blank) {
    if (c != '\n' && c != '\r' && c != '\t') c = ' ';
  }
  return blank;
}

struct SubsetCase {
  const char* name;
  std::string before;
  std::string subset;
  std::string after;
  friend void PrintTo(const SubsetCase& c, std::ostream* out) { *out << c.name; }
};

class TinyXmlReadingSubsetTest : public ::testing::TestWithParam<SubsetCase> {};

TEST_P(TinyXmlReadingSubsetTest, BlanksTheInternalSubsetKeepingLineBreaks) {
  const SubsetCase& c = GetParam();
  const Measured measured(c.before + c.subset + c.after);
  ASSERT_EQ(measured.verdict, WalkVerdict::kReady);
  EXPECT_EQ(std::string(measured.text.text()), c.before + blanked(c.subset) + c.after);
  TiXmlDocument document;
  document.Parse(measured.text.text(), nullptr, measured.encoding());
  EXPECT_FALSE(document.Error()) << document.ErrorDesc();
  ASSERT_NE(document.RootElement(), nullptr);
  EXPECT_STREQ(document.RootElement()->Value(), "a");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TinyXmlReadingSubsetTest,
    ::testing::Values(SubsetCase{"Declarations", "<!DOCTYPE a ",
                                 "[<!ELEMENT a (b)><!ATTLIST a x CDATA #IMPLIED>]", "><a/>"},
                      SubsetCase{"BracketInLiteral", "<!DOCTYPE a ",
                                 "[<!ENTITY e \"]>\"><!ENTITY f ']'>]", "><a/>"},
                      SubsetCase{"BracketInComment", "<!DOCTYPE a ", "[<!-- ] > -->]", "><a/>"},
                      SubsetCase{"BracketInProcessingInstruction", "<!DOCTYPE a ", "[<?p ]>?>]",
                                 "><a/>"},
                      SubsetCase{"AfterExternalId", "<!DOCTYPE a SYSTEM \"a.dtd\" ",
                                 "[<!ENTITY e 'v'>]", " >\n<a>&e;</a>"},
                      SubsetCase{"LineBreaksStay", "<?xml version='1.0'?>\n<!DOCTYPE a ",
                                 "[\n<!ELEMENT a EMPTY>\r\n\t<!-- c -->\n]", ">\n<a/>"}),
    [](const ::testing::TestParamInfo<SubsetCase>& row) { return row.param.name; });

int mostAttributesOf(const TiXmlNode* node) {
  int most = 0;
  for (const TiXmlElement* child = node->FirstChildElement(); child != nullptr;
       child = child->NextSiblingElement()) {
    int count = 0;
    for (const TiXmlAttribute* a = child->FirstAttribute(); a != nullptr; a = a->Next()) ++count;
    most = std::max({most, count, mostAttributesOf(child)});
  }
  return most;
}

// Every text of up to four pieces from an alphabet of the pieces that steer TinyXML's reader:
// the walk must find exactly the depth TinyXML reaches, and never fewer attributes on an
// element than TinyXML reads (it may count more where TinyXML stops at a duplicate name).
TEST(TinyXmlReadingExhaustiveTest, WalkAgreesWithTinyXmlOnEveryShortText) {
  const std::vector<std::string> pieces = {"<a>",
                                           "</a>",
                                           "<a/>",
                                           "'",
                                           "\"",
                                           "<!--",
                                           "-->",
                                           "<![CDATA[",
                                           "]]>",
                                           "&#x",
                                           "x1;",
                                           "\xE0",
                                           "<?xml?>",
                                           " ",
                                           "=",
                                           "b",
                                           ">",
                                           "<",
                                           "/",
                                           "\xEF\xBB\xBF",
                                           "<a v='",
                                           "<!DOCTYPE a [",
                                           "]",
                                           "&#",
                                           "1;",
                                           " x='1'",
                                           "<?xml encoding='x'?>",
                                           "?>"};
  constexpr int kLimit = 1;
  std::vector<std::size_t> digits;
  int failures = 0;
  while (failures < 5) {
    std::string xml;
    for (std::size_t digit : digits) xml += pieces[digit];
    const Measured measured(xml, kLimit, kLimit);
    const WalkVerdict verdict = measured.verdict;
    TiXmlDocument document;
    document.Parse(measured.text.text(), nullptr, measured.encoding());
    const bool tooDeep = depthOf(&document) > kLimit;
    const bool tooManyAttributes = mostAttributesOf(&document) > kLimit;
    if (verdict == WalkVerdict::kReady && (tooDeep || tooManyAttributes)) {
      ADD_FAILURE() << "counted too little: " << xml;
      ++failures;
    }
    if (verdict == WalkVerdict::kTooDeep && !tooDeep) {
      ADD_FAILURE() << "counted too deep: " << xml;
      ++failures;
    }
    // The next text: count up in base pieces.size(), one more piece after the last.
    std::size_t i = 0;
    while (i < digits.size() && ++digits[i] == pieces.size()) digits[i++] = 0;
    if (i == digits.size()) {
      if (digits.size() == 4) break;
      digits.push_back(0);
    }
  }
}

TEST(TinyXmlReadingTest, AngleBracketInAnExternalIdIsBlanked) {
  const Measured measured("<!DOCTYPE a SYSTEM 'a>b.dtd'><a/>");
  ASSERT_EQ(measured.verdict, WalkVerdict::kReady);
  EXPECT_EQ(std::string(measured.text.text()), "<!DOCTYPE a SYSTEM 'a b.dtd'><a/>");
}

TEST(TinyXmlReadingTest, ErrorsAfterASubsetKeepTheirLine) {
  const std::string xml = "<!DOCTYPE a [\n<!ELEMENT a ANY>\n<!ELEMENT b ANY>\n]>\n<a>\n<b></a>";
  const Measured measured(xml);
  ASSERT_EQ(measured.verdict, WalkVerdict::kReady);
  TiXmlDocument document;
  document.Parse(measured.text.text(), nullptr, measured.encoding());
  ASSERT_TRUE(document.Error());
  EXPECT_EQ(document.ErrorRow(), 6);
}

TEST(TinyXmlReadingTest, SubsetOnlyInTheProlog) {
  const std::string xml = "<a><!DOCTYPE b [x]></a>";
  const Measured measured(xml);
  ASSERT_EQ(measured.verdict, WalkVerdict::kReady);
  EXPECT_EQ(std::string(measured.text.text()), xml);
}

}  // namespace
