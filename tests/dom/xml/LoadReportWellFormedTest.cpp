/*
 * Checks texts that TinyXML reads but that may break XML's rules: they still load, and the report
 * must name the fault and its place. Each row passes through expectEveryLoad(), which loads it
 * from memory and from a file, first in UTF-8 and then, unless the row forbids it, as converted by
 * toUtf16(), and compares tree and report each time. One suite holds texts with a fault, the other
 * unusual texts that must be reported as loaded. A final test covers a declared 8-bit encoding on
 * its own, since its bytes are not UTF-8 and cannot take the shared path.
 */
#include <tolv/data/dom/xml/LoadReport.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include <tolv/data/dom/xml/XmlSerializer.h>

#include "LoadReportChecks.h"
#include "TestHelpers.h"

namespace {

using tolv::data::dom::test::expectReport;
using tolv::data::dom::test::render;
using tolv::data::dom::test::ScratchDir;
using tolv::data::dom::xml::LoadStatus;
using tolv::data::dom::xml::XmlSerializer;

// The same characters in UTF-16LE after a byte-order mark.
std::string toUtf16(const std::string& utf8) {
  // The mark FF FE tells the reader that the low byte of each unit comes first, the order in which
  // put() writes.
  std::string out = "\xFF\xFE";
  // Appends one 16-bit unit, low byte first. The unit must be below 0x10000; the code below splits
  // larger characters before calling it.
  const auto put = [&out](std::uint32_t unit) {
    out += static_cast<char>(unit & 0xFF);
    out += static_cast<char>(unit >> 8);
  };
  // The input must be valid UTF-8: continuation bytes are neither checked nor counted against the
  // end of the string. Rows with broken bytes therefore set utf8Only. The index advances at the
  // end of the body, by the length of the sequence.
  for (std::size_t i = 0; i < utf8.size();) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    // The lead byte alone decides the length: 0xC3 is below 0xE0 and opens two bytes, 0xE4 is
    // below 0xF0 and opens three.
    const int length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
    // The shift keeps just the payload bits of the lead byte: the mask is 0x1F for two bytes, 0x0F
    // for three and 0x07 for four.
    std::uint32_t c = length == 1 ? byte : byte & (0x7F >> length);
    for (std::size_t k = 1; k < static_cast<std::size_t>(length); ++k) {
      // Each continuation byte adds six bits. For C3 A9 the lead gives 3, and 3 << 6 with 0x29
      // gives 0xE9, written as E9 00.
      c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    }
    i += static_cast<std::size_t>(length);
    if (c < 0x10000) {
      put(c);
    } else {
      // Characters from 0x10000 up need a surrogate pair, ten bits in each half. U+1F600 leaves
      // 0xF600 after the subtraction: the upper bits 0x3D make D83D and the lower bits 0x200 make
      // DE00.
      put(0xD800 + ((c - 0x10000) >> 10));
      put(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
  }
  return out;
}

// One text with the tree and the report it must give. Places count characters, not bytes, which is
// why one line and column serve both the UTF-8 and the UTF-16 form.
struct FaultCase {
  const char* name;
  std::string text;
  LoadStatus status;
  // The tree as render() writes it: attributes in square brackets and child elements in
  // parentheses, as in a(b[c=1,d=2]). Text, comments and instructions do not show, so <a>x]]>y</a>
  // is just a.
  const char* tree;
  std::string description;
  int line;
  int column;
  // The fault is one of bytes, which UTF-16 cannot carry.
  bool utf8Only = false;
  // The suites in this file give no name generator, so GoogleTest numbers their rows; this output
  // is what links a failing number to its row.
  friend void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }
};

// Loads `c` from memory and from a file, in UTF-8 and, where it can be written so, in UTF-16:
// each time the same tree and the same report.
void expectEveryLoad(const FaultCase& c) {
  const ScratchDir dir;
  // Shared by all the loads of a row, four or, for a row limited to UTF-8, two, so each later load
  // must replace the tree and report of the one before.
  XmlSerializer serializer;
  for (const bool wide : {false, true}) {
    if (wide && c.utf8Only) continue;
    // The conversion changes the bytes but not an encoding='UTF-8' written in the text. Such a row
    // must still give the same report, so the byte-order mark has to prevail over the declaration.
    const std::string text = wide ? toUtf16(c.text) : c.text;
    const std::string file = dir.write(wide ? "wide.xml" : "narrow.xml", text);
    for (const bool fromFile : {false, true}) {
      SCOPED_TRACE(std::string(fromFile ? "parse()" : "parseData()") + (wide ? ", UTF-16" : ""));
      // A broken rule is a warning here, not a failure, so even the faulty rows must return true.
      // The check is not fatal, so the tree and the report are compared as well.
      EXPECT_TRUE(fromFile ? serializer.parse(file, false) : serializer.parseData(text, false));
      EXPECT_EQ(render(serializer.getDocumentNode()), c.tree);
      expectReport(serializer.getLoadReport(), c.status, c.description, c.line, c.column);
    }
  }
}

// Empty, as the row carries all the data. The groups of rows below share this fixture and must
// differ in their prefix, which is part of each test's name.
class NotWellFormedTest : public ::testing::TestWithParam<FaultCase> {};

// A text TinyXML reads whole but XML refuses loads as before, and the report names the first
// rule it breaks, where it breaks it.
TEST_P(NotWellFormedTest, NamesTheFirstBrokenRule) { expectEveryLoad(GetParam()); }

constexpr LoadStatus kNotWellFormed = LoadStatus::kNotWellFormed;

// The place is that of the offending character, or of the '&' that opens a reference. In
// RestrictedInXml11 the declaration takes 21 characters and <a> three, so U+0080 stands in column
// 25. The surrogate reference reaches the tree as the three bytes ED A0 80. In InvalidUtf8 the
// byte C3 calls for a continuation byte but '(' follows, which toUtf16() could not convert, hence
// the final true.
INSTANTIATE_TEST_SUITE_P(
    Characters, NotWellFormedTest,
    ::testing::Values(
        FaultCase{"ControlInText", "<a>\x01</a>", kNotWellFormed, "a",
                  "the character U+0001 is not allowed in XML", 1, 4},
        FaultCase{"ControlInValue", "<a\n b='x\x1F'/>", kNotWellFormed, "a[b=x\x1F]",
                  "the character U+001F is not allowed in XML", 2, 6},
        FaultCase{"RestrictedInXml11", "<?xml version='1.1'?><a>\xC2\x80</a>", kNotWellFormed, "a",
                  "the character U+0080 may stand in XML 1.1 only as a character reference", 1, 25},
        FaultCase{"ReferenceToControlInXml10", "<a>x&#1;</a>", kNotWellFormed, "a",
                  "the character reference &#1; names a character not allowed in XML", 1, 5},
        FaultCase{"ReferenceToSurrogate", "<a b='&#xD800;'/>", kNotWellFormed, "a[b=\xED\xA0\x80]",
                  "the character reference &#xD800; names a character not allowed in XML", 1, 7},
        FaultCase{"InvalidUtf8", "<a>\xC3(</a>", kNotWellFormed, "a",
                  "the text is not valid UTF-8, and declares no other encoding", 1, 4, true}));

// U+0300, the bytes CC 80, may continue a name but not start one, so the fault lies at column 2,
// right after '<'. U+037E may do neither. For the instruction the place is the space in column 6,
// where the target should begin.
INSTANTIATE_TEST_SUITE_P(
    Names, NotWellFormedTest,
    ::testing::Values(
        FaultCase{"ElementNameStartsWithCombiningMark", "<\xCC\x80x/>", kNotWellFormed, "\xCC\x80x",
                  "an element name must start with a letter, '_' or ':'", 1, 2},
        FaultCase{"QuestionMarkInName", "<a\xCD\xBE/>", kNotWellFormed, "a\xCD\xBE",
                  "the character U+037E cannot stand in a name", 1, 3},
        FaultCase{"InstructionWithoutTarget", "<a><? x?></a>", kNotWellFormed, "a",
                  "a processing instruction's target must start with a letter, '_' or ':'", 1, 6}));

// A declaration in the wrong position is reported where it starts, other faults at the part
// concerned. After "<?xml version='1.0' " with its 20 characters the next part begins in column
// 21; without the space it begins in column 20. In EncodingAfterStandalone, standalone='no' and a
// space take 16 more, which puts encoding in column 37.
INSTANTIATE_TEST_SUITE_P(
    Declaration, NotWellFormedTest,
    ::testing::Values(
        FaultCase{"AfterComment", "<!--c--><?xml version='1.0'?><a/>", kNotWellFormed, "a",
                  "the XML declaration must come first in the text", 1, 9},
        FaultCase{"AfterWhiteSpace", "\n<?xml version='1.0'?><a/>", kNotWellFormed, "a",
                  "the XML declaration must come first in the text", 2, 1},
        FaultCase{"WithoutVersion", "<?xml encoding='UTF-8'?><a/>", kNotWellFormed, "a",
                  "the XML declaration must name its version first", 1, 7},
        FaultCase{"VersionTwo", "<?xml version='2.0'?><a/>", kNotWellFormed, "a",
                  "the XML version must be 1.0 or 1.1, not '2.0'", 1, 7},
        FaultCase{"EncodingNameStartsWithDigit", "<?xml version='1.0' encoding='8bit'?><a/>",
                  kNotWellFormed, "a", "the encoding name '8bit' is not a valid name", 1, 21},
        FaultCase{"StandaloneMaybe", "<?xml version='1.0' standalone='maybe'?><a/>", kNotWellFormed,
                  "a", "standalone must be 'yes' or 'no'", 1, 21},
        FaultCase{"EncodingAfterStandalone",
                  "<?xml version='1.0' standalone='no' encoding='UTF-8'?><a/>", kNotWellFormed, "a",
                  "the XML declaration names version, encoding and standalone in that order, "
                  "each at most once",
                  1, 37},
        FaultCase{"PartsWithoutSpace", "<?xml version='1.0'encoding='UTF-8'?><a/>", kNotWellFormed,
                  "a", "the parts of the XML declaration must be separated by white space", 1,
                  20}));

// The tree keeps what TinyXML read, so AttributesWithoutSpace still has both b and c, and the
// fault is at c in column 9, where white space was due. A comment closed by three hyphens breaks
// the rule at the first of them: column 8 begins a '--' that is followed by '-' and not by '>'.
INSTANTIATE_TEST_SUITE_P(
    Markup, NotWellFormedTest,
    ::testing::Values(FaultCase{"DoubleHyphenInComment", "<a><!-- x -- y --></a>", kNotWellFormed,
                                "a", "a comment must not contain '--'", 1, 11},
                      FaultCase{"CommentEndingInThreeHyphens", "<!-- x ---><a/>", kNotWellFormed,
                                "a", "a comment must not contain '--'", 1, 8},
                      FaultCase{"ReservedTargetUpperCase", "<a><?XML x?></a>", kNotWellFormed, "a",
                                "the processing instruction target 'XML' is reserved: no target "
                                "may be 'xml' in any case",
                                1, 4},
                      FaultCase{"CdataEndInText", "<a>x]]>y</a>", kNotWellFormed, "a",
                                "']]>' may not stand in text", 1, 5},
                      FaultCase{"AttributesWithoutSpace", "<a b='1'c='2'/>", kNotWellFormed,
                                "a[b=1,c=2]", "attributes must be separated by white space", 1, 9},
                      FaultCase{"OpenInValue", "<a b='x<y'/>", kNotWellFormed, "a[b=x<y]",
                                "'<' may not stand in an attribute value: write &lt;", 1, 8},
                      FaultCase{"UnquotedValue", "<a b=1/>", kNotWellFormed, "a[b=1]",
                                "the value of the attribute 'b' must be quoted", 1, 6}));

INSTANTIATE_TEST_SUITE_P(
    Doctype, NotWellFormedTest,
    ::testing::Values(
        FaultCase{"MixedSeparators", "<!DOCTYPE a [<!ELEMENT a (b,c|d)>]><a/>", kNotWellFormed, "a",
                  "a content model group separates its parts by ',' or by '|', not both", 1, 30},
        FaultCase{"PcdataNotFirst", "<!DOCTYPE a [<!ELEMENT a (b|#PCDATA)*>]><a/>", kNotWellFormed,
                  "a", "#PCDATA may stand only first in an element's content model", 1, 29},
        FaultCase{"MixedWithoutStar", "<!DOCTYPE a [<!ELEMENT a (#PCDATA|b)>]><a/>", kNotWellFormed,
                  "a", "mixed content that names elements must end with ')*'", 1, 36},
        FaultCase{"UnknownAttributeType", "<!DOCTYPE a [<!ATTLIST a b STRING #IMPLIED>]><a/>",
                  kNotWellFormed, "a",
                  "an attribute's type is CDATA, ID, IDREF, IDREFS, ENTITY, ENTITIES, NMTOKEN, "
                  "NMTOKENS, NOTATION or a list in parentheses",
                  1, 28},
        FaultCase{"UnknownDefault", "<!DOCTYPE a [<!ATTLIST a b CDATA #DEFAULT>]><a/>",
                  kNotWellFormed, "a",
                  "an attribute's default is #REQUIRED, #IMPLIED, or a quoted value after an "
                  "optional #FIXED",
                  1, 34},
        FaultCase{"ParameterReferenceInValue",
                  "<!DOCTYPE a [<!ENTITY % p 'x'><!ENTITY e '%p;'>]><a/>", kNotWellFormed, "a",
                  "a parameter-entity reference cannot stand inside a declaration in the internal "
                  "subset",
                  1, 43},
        FaultCase{"ParameterReferenceInDeclaration",
                  "<!DOCTYPE a [<!ENTITY % p 'ANY'><!ELEMENT a %p;>]><a/>", kNotWellFormed, "a",
                  "a parameter-entity reference cannot stand inside a declaration in the internal "
                  "subset",
                  1, 45},
        FaultCase{
            "PlaceInTheTextAsWritten",
            "<!DOCTYPE a [<!ENTITY e \"a long\nreplacement\">]>\n<a>&e;&e;<b c='1'd='2'/></a>",
            kNotWellFormed, "a(b[c=1,d=2])", "attributes must be separated by white space", 3, 18},
        FaultCase{"NotationWithoutIdentifier", "<!DOCTYPE a [<!NOTATION n>]><a/>", kNotWellFormed,
                  "a", "a notation declaration must have white space here", 1, 26},
        FaultCase{"BraceInPublicId", "<!DOCTYPE a PUBLIC 'a{b' 's'><a/>", kNotWellFormed, "a",
                  "a public identifier must not hold the character '{'", 1, 22},
        FaultCase{"TextInSubset", "<!DOCTYPE a [ x ]><a/>", kNotWellFormed, "a",
                  "the internal subset holds only declarations, comments, processing instructions "
                  "and parameter-entity references",
                  1, 15}));

// Where TinyXML also keeps content out of the tree, that is what the report tells, wherever
// the text first breaks XML's rules.
INSTANTIATE_TEST_SUITE_P(
    AlsoPartly, NotWellFormedTest,
    ::testing::Values(
        FaultCase{"UndeclaredEntity", "<a>x\n&e;</a>", LoadStatus::kLoadedPartly, "a",
                  "the entity reference &e; is not expanded (nothing in the text declares it): "
                  "TinyXML keeps e; as text",
                  2, 1},
        FaultCase{"EarlierFault", "<a>]]></a>\n<![CDATA[x]]>", LoadStatus::kLoadedPartly, "a",
                  "text after the root element is not part of the tree", 2, 1}));

// Separate from the fixture for faults though it runs the same check; its rows expect kLoaded, an
// empty description and no place, so a rule applied too strictly fails here.
class StaysLoadedTest : public ::testing::TestWithParam<FaultCase> {};

// What XML allows and TinyXML reads whole stays kLoaded, however unusual.
TEST_P(StaysLoadedTest, ReportsNoFault) { expectEveryLoad(GetParam()); }

// Several rows come close to a fault of the tables above: "]>" and "]]" in text without forming
// "]]>", a lone hyphen in a comment, a target that merely begins with xml. The reference &#x1; is
// allowed because the text declares version 1.1. In FullInternalSubset the tree gains y=p from the
// declared default, although the element writes only x, while the #IMPLIED z adds nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, StaysLoadedTest,
    ::testing::Values(
        FaultCase{"NamesBeyondAscii", "<\xC3\xA9l\xC2\xB7 \xE4\xB8\xAD:x='1'/>",
                  LoadStatus::kLoaded, "\xC3\xA9l\xC2\xB7[\xE4\xB8\xAD:x=1]", "", 0, 0},
        FaultCase{"HyphensAndBracketsWhereAllowed",
                  "<a>-]>]] <!-- - --><![CDATA[]]]]><?pi ?x ?></a><?xml-stylesheet href='s'?>",
                  LoadStatus::kLoaded, "a", "", 0, 0},
        FaultCase{"ControlReferenceInXml11", "<?xml version='1.1'?><a>&#x1;&#x85;</a>",
                  LoadStatus::kLoaded, "a", "", 0, 0},
        FaultCase{"FullInternalSubset",
                  "<?xml version='1.0' encoding='UTF-8' standalone='yes'?>\n"
                  "<!DOCTYPE a [\n"
                  "  <!ELEMENT a (#PCDATA|b)*> <!ELEMENT b ((c,d?)|e+)*> <!ELEMENT c EMPTY>\n"
                  "  <!ATTLIST a x CDATA #FIXED 'v&amp;' y (p|q) 'p' z NOTATION (n) #IMPLIED>\n"
                  "  <!ATTLIST b id ID #REQUIRED r IDREFS #IMPLIED t NMTOKENS #IMPLIED>\n"
                  "  <!NOTATION n PUBLIC '-//x//y'> <!ENTITY % p SYSTEM 'p.ent'>\n"
                  "  <!ENTITY u SYSTEM 'u' NDATA n> <!--c--> <?pi x?>\n"
                  "]>\n"
                  "<a x='v&amp;'/>",
                  LoadStatus::kLoaded, "a[x=v&,y=p]", "", 0, 0},
        FaultCase{"ParameterReferenceBetweenDeclarations",
                  "<!DOCTYPE a SYSTEM 'a.dtd' [<!ENTITY % p SYSTEM 'p'> %p;]><a/>",
                  LoadStatus::kLoaded, "a", "", 0, 0}));

// A text in an 8-bit encoding has its bytes from 0x80 up read as characters of it.
TEST(WellFormedEncodingTest, ReadsDeclaredEightBitEncodingsByteByByte) {
  XmlSerializer serializer;
  // In UTF-8 the byte E9 would open a three-byte sequence, and the 't' after it would make the
  // text invalid. Read as ISO-8859-1 it is a letter, as is FF, and A0 is an ordinary character, so
  // names, value and text all pass. The assertion is fatal because the status below describes this
  // load.
  ASSERT_TRUE(serializer.parseData(
      "<?xml version='1.0' encoding='ISO-8859-1'?><\xE9t\xE9 a='\xFF'>\xA0</\xE9t\xE9>", false));
  EXPECT_EQ(serializer.getLoadReport().status, LoadStatus::kLoaded);
}

}  // namespace
