/*
 * Checks that content TinyXML reads but leaves out of the tree, or changes on the way in, is named
 * in the load report with its place. A table of rows pairs a text with the status, tree, message
 * and position that a load of it must give. The one parameterized test loads a row's text from
 * memory and then from a file, and holds both results against the same expectations. Small helpers
 * build the longer messages and the one UTF-16 text. Rows with an empty message are the
 * counterpart: their texts look similar but lose nothing, so the report must stay clear.
 */
#include <tolv/data/dom/xml/LoadReport.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include <tolv/data/dom/xml/XmlSerializer.h>

#include "LoadReportChecks.h"
#include "TestHelpers.h"

namespace {

using tolv::data::dom::test::expectReport;
using tolv::data::dom::test::render;
using tolv::data::dom::test::ScratchDir;
using tolv::data::dom::test::succeeds;
using tolv::data::dom::xml::LoadStatus;
using tolv::data::dom::xml::XmlSerializer;

// One row of the table: an input and the whole outcome expected of it. The initializers are
// positional, so a new or moved field means a change to every row. Since status, tree and report
// are checked independently, a row can state that a load succeeds and still lost something.
struct DroppedCase {
  // Also becomes the last part of the GoogleTest test name, so it must be unique in the table and
  // made of letters and digits; a duplicate or a space is rejected when the tests are registered.
  const char* name;
  // A std::string, not a char pointer, because the UTF-16 row has a NUL after each character and
  // must keep its full length. A row written as a plain literal ends at its first NUL.
  std::string text;
  // Sets the expected return value as well, through succeeds(): a kNotWellFormed row still expects
  // a loaded tree, while a kNoRootElement row expects the load to fail.
  LoadStatus status;
  // Attributes stand in brackets and children in parentheses, as in "a(b[v=Anbsp;])". Element text
  // is not shown: "<a>x&y</a>" is just "a", so a loss in text is visible only in the description.
  // Attribute values do show what a reference became: "&#x <q> x41;" gives "a[v=A]", since hex 41
  // is 'A'.
  const char* tree;  // the tree loaded, "<none>" when the load fails
  // The complete message, compared exactly, and empty in the kLoaded rows. A quoted piece of the
  // input is cut after 40 characters and gets "...": "<:" with 38 of its 50 b's, or "&# " with 37
  // of its 50 c's. It also stops at a line end, so "<!x\ny>" is quoted as "<!x", and at the first
  // '>' even inside an attribute value, so "<1b x='>'/>" is quoted as "<1b x='>".
  std::string description;
  // Counted from 1; 0, together with column 0, means the report names no place, as in the kLoaded
  // rows.
  int line;
  // Counted from 1 within the line. In "<a>\n  <:b x='1'/>" the bad tag follows two spaces on the
  // second line, which gives 2 and 3. It is mostly where the dropped piece starts, but a fault of
  // form may point inside it: "<a><?pi>" reports column 8, the '>' itself.
  int column;
  // GoogleTest finds this by argument-dependent lookup when it prints a parameter. Without it, a
  // row would be printed as a dump of its raw bytes.
  friend void PrintTo(const DroppedCase& c, std::ostream* out) { *out << c.name; }
};

// Holds no state of its own; it only ties the test body to the row type, and the table further
// down supplies the rows.
class LoadReportDroppedTest : public ::testing::TestWithParam<DroppedCase> {};

// Builds the message for a character reference whose code does not fit in one byte. The loss it
// describes can be followed in the rows: &#x4E22; keeps only 0x22, a double quote, so
// v='x&#x4E22;' loads as x". In the same way &#x141; keeps 0x41 and loads as 'A'.
std::string wideReference(const std::string& reference, const char* why) {
  return "the character reference " + reference +
         " cannot be held: TinyXML reads this text byte by byte (" + why +
         ") and keeps only the low byte of a reference above U+00FF";
}

// For texts whose declaration names ISO-8859-1 or windows-1252. A UTF-8 byte-order mark before
// such a declaration wins over it: that row expects kLoaded, with &#x4E22; held as the three bytes
// E4 B8 A2, and so does not use this message.
std::string declaredWide(const std::string& reference) {
  return wideReference(reference, "it declares an encoding other than UTF-8");
}

// For texts without a declared encoding that hold a stray FF byte. The byte may come after the
// reference, as in "<a>&#x20AC;<!-- \xFF --></a>", because the validity of the whole text decides,
// not just the part read so far.
std::string undeclaredWide(const std::string& reference) {
  return wideReference(reference, "it declares no encoding and is not valid UTF-8");
}

// An ASCII text in UTF-16LE without a byte-order mark.
std::string asciiInUtf16(const std::string& ascii) {
  std::string out;
  // The low byte goes first, so "<a" becomes 3C 00 61 00. The braces matter: they make a string of
  // these two characters, while parentheses would ask for c copies of NUL. This holds for ASCII
  // only, as a character of several UTF-8 bytes would turn into several units.
  for (const char c : ascii) out += std::string{c, '\0'};
  return out;
}

// What TinyXML reads but keeps out of the tree is named with its place, and the tree and the
// result of the load stay what they were.
TEST_P(LoadReportDroppedTest, NamesTheFirstDroppedContent) {
  const DroppedCase& c = GetParam();
  const ScratchDir dir;
  // Written once before the loop, so both passes read the same bytes.
  const std::string file = dir.write("input.xml", c.text);
  // Shared by both passes, unlike in loadBothWays(), which makes a new one for each. The second
  // load therefore runs on a serializer already in use, and anything it added to the first result
  // instead of replacing it would show as a difference.
  XmlSerializer serializer;
  for (const bool fromFile : {false, true}) {
    // Names the way of loading in a failure message, since the expectations below are the same for
    // both.
    SCOPED_TRACE(fromFile ? "parse()" : "parseData()");
    const bool loaded =
        fromFile ? serializer.parse(file, false) : serializer.parseData(c.text, false);
    // These checks are EXPECT, not ASSERT, so a wrong result here still lets the tree and the
    // report be compared, and the second pass still runs.
    EXPECT_EQ(loaded, succeeds(c.status));
    EXPECT_EQ(render(serializer.getDocumentNode()), c.tree);
    expectReport(serializer.getLoadReport(), c.status, c.description, c.line, c.column);
  }
}

// When a text loses several things, the row expects the first by position, whatever its kind: in
// "<a><b><!x></b><:c/></a><d/>" that is <!x> at column 7, and a wide reference is named before the
// unknown entity behind it. A fault of form comes first instead: where the version is '1.0&x;',
// the report speaks of the version. Rows that differ in one detail, such as the declared encoding
// or whether the reference stands in a comment, mark the borders between a loss and none, so they
// are best changed together.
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
                    LoadStatus::kNotWellFormed, "a(b)",
                    "a processing instruction ends with '?>', not '>'", 1, 8},
        // TinyXML drops the '&' of every reference that is not replaced, and reads on.
        DroppedCase{"EntityDeclaredInTheSubset",
                    "<!DOCTYPE a [<!ENTITY e \"<b/>\">]>\n<a>x &e;</a>", LoadStatus::kLoaded,
                    "a(b)", "", 0, 0},
        DroppedCase{"EntityInAnAttributeValue", "<a><b v='&#x41;&nbsp;'/></a>",
                    LoadStatus::kLoadedPartly, "a(b[v=Anbsp;])",
                    "the entity reference &nbsp; is not expanded (nothing in the text declares "
                    "it): TinyXML keeps nbsp; as text",
                    1, 16},
        DroppedCase{"BareAmpersand", "<a>x&y</a>", LoadStatus::kLoadedPartly, "a",
                    "TinyXML drops an '&' that starts no reference: &y", 1, 5},
        DroppedCase{"PredefinedEntityWithoutSemicolon", "<a v='&amp'>&lt;</a>",
                    LoadStatus::kLoadedPartly, "a[v=amp]",
                    "TinyXML drops an '&' that starts no reference: &amp", 1, 7},
        // TinyXML reads a character reference up to the next ';' wherever it stands, and the
        // digits back from there to the nearest '#' or 'x': what lies between goes, markup too.
        DroppedCase{"DecimalReferenceHidesAnElement", "<a>x &# <b/> #65;</a>",
                    LoadStatus::kLoadedPartly, "a",
                    "TinyXML reads a character reference up to the next ';' and drops what stands "
                    "between: &# <b/> #65;",
                    1, 6},
        DroppedCase{"HexReferenceHidesAnElement", "<a>&#x <b/> x41;<c/></a>",
                    LoadStatus::kLoadedPartly, "a(c)",
                    "TinyXML reads a character reference up to the next ';' and drops what stands "
                    "between: &#x <b/> x41;",
                    1, 4},
        DroppedCase{"HexReferenceInAnAttributeValue", "<a v=\"&#x <q> x41;\"/>",
                    LoadStatus::kLoadedPartly, "a[v=A]",
                    "TinyXML reads a character reference up to the next ';' and drops what stands "
                    "between: &#x <q> x41;",
                    1, 7},
        DroppedCase{"DecimalReferenceInAnAttributeValue", "<a v='&#6x#65;'/>",
                    LoadStatus::kLoadedPartly, "a[v=A]",
                    "TinyXML reads a character reference up to the next ';' and drops what stands "
                    "between: &#6x#65;",
                    1, 7},
        DroppedCase{"ReferenceInTheDeclarationHidesAnElement",
                    "<?xml version='1.0&# ?><a>#1;'?><b/>", LoadStatus::kLoadedPartly, "b",
                    "TinyXML reads a character reference up to the next ';' and drops what stands "
                    "between: &# ?><a>#1;",
                    1, 19},
        // &#; and &#x; stand for U+0000, as &#0; does, and hide nothing.
        DroppedCase{"ReferenceAfterWellFormedOnes", "<a v='&#65;&#x41;'>&#x;&#;&#x4x41;</a>",
                    LoadStatus::kLoadedPartly, "a[v=AA]",
                    "TinyXML reads a character reference up to the next ';' and drops what stands "
                    "between: &#x4x41;",
                    1, 27},
        DroppedCase{"LongReferenceIsCut", "<a>&# " + std::string(50, 'c') + " #65;</a>",
                    LoadStatus::kLoadedPartly, "a",
                    "TinyXML reads a character reference up to the next ';' and drops what stands "
                    "between: &# " +
                        std::string(37, 'c') + "...",
                    1, 4},
        // Where TinyXML reads a text byte by byte (it declares an 8-bit encoding, or declares
        // none and is not UTF-8), a character reference keeps only the low byte of its code.
        DroppedCase{"WideReferenceInDeclaredLatin1",
                    "<?xml version='1.0' encoding='ISO-8859-1'?>\n<a v='&#xE9;'>&#x4E3C;</a>",
                    LoadStatus::kLoadedPartly, "a[v=\xE9]", declaredWide("&#x4E3C;"), 2, 15},
        DroppedCase{"WideReferenceInAValue",
                    "<?xml version='1.0' encoding='ISO-8859-1'?><a v='x&#x4E22;'>&#x4E3C;</a>",
                    LoadStatus::kLoadedPartly, "a[v=x\"]", declaredWide("&#x4E22;"), 1, 51},
        DroppedCase{"WideDecimalReference",
                    "<?xml version='1.0' encoding='windows-1252'?>\n<a>\x80 &#8364;</a>",
                    LoadStatus::kLoadedPartly, "a", declaredWide("&#8364;"), 2, 6},
        DroppedCase{"WideReferenceAfterAStrayByte", "<!-- \xFF -->\n<a v='&#x141;'>&#x20AC;</a>",
                    LoadStatus::kLoadedPartly, "a[v=A]", undeclaredWide("&#x141;"), 2, 7},
        DroppedCase{"WideReferenceBeforeAStrayByte", "<a>&#x20AC;<!-- \xFF --></a>",
                    LoadStatus::kLoadedPartly, "a", undeclaredWide("&#x20AC;"), 1, 4},
        DroppedCase{"WideReferenceBeforeAnUnknownEntity",
                    "<?xml version='1.0' encoding='ISO-8859-1'?><a>&#x100;&nbsp;</a>",
                    LoadStatus::kLoadedPartly, "a", declaredWide("&#x100;"), 1, 47},
        // A reference the byte holds, one where TinyXML reads UTF-8 and one the tree does not
        // hold (in the declaration, the DOCTYPE, a comment, CDATA, an instruction, a value
        // without quotes) changes nothing.
        DroppedCase{"ByteReferencesInLatin1",
                    "<?xml version='1.0' encoding='ISO-8859-1'?><a v='&#xE9;&#255;'>&#233;</a>",
                    LoadStatus::kLoaded, "a[v=\xE9\xFF]", "", 0, 0},
        DroppedCase{"WideReferencesTheTreeDoesNotHold",
                    "<?xml version='1.0&#x4E22;' encoding='ISO-8859-1'?><!DOCTYPE a [<!-- "
                    "&#x4E22; -->]><a v=&#x4E22;><!-- &#x4E22; --><![CDATA[&#x4E22;]]><?pi "
                    "&#x4E22;?></a>",
                    LoadStatus::kNotWellFormed, "a[v=&#x4E22;]",
                    "the XML version must be 1.0 or 1.1, not '1.0&#x4E22;'", 1, 7},
        DroppedCase{"WideReferenceInDeclaredUtf8",
                    "<?xml version='1.0' encoding='UTF-8'?><a v='&#x4E22;'>&#x20AC;</a>",
                    LoadStatus::kLoaded, "a[v=\xE4\xB8\xA2]", "", 0, 0},
        DroppedCase{"WideReferenceInUndeclaredUtf8", "<a v='&#x4E22;'>\xC3\xA9&#x20AC;</a>",
                    LoadStatus::kLoaded, "a[v=\xE4\xB8\xA2]", "", 0, 0},
        // UTF-8 that holds a triple TinyXML skips as white space, walked once more as UTF-8.
        DroppedCase{"WideReferenceInUtf8WithASkippedTriple", "<a \xEF\xBB\xBFv='&#x4E22;'/>",
                    LoadStatus::kLoaded, "a[v=\xE4\xB8\xA2]", "", 0, 0},
        DroppedCase{"ByteOrderMarkBeforeALatin1Declaration",
                    "\xEF\xBB\xBF<?xml version='1.0' encoding='ISO-8859-1'?><a v='&#x4E22;'/>",
                    LoadStatus::kLoaded, "a[v=\xE4\xB8\xA2]", "", 0, 0},
        // Transcoded to UTF-8, whatever its declaration says.
        DroppedCase{"WideReferenceInUtf16",
                    asciiInUtf16("<?xml version='1.0' encoding='UTF-16'?><a v='&#x4E22;'/>"),
                    LoadStatus::kLoaded, "a[v=\xE4\xB8\xA2]", "", 0, 0},
        DroppedCase{"EntityAfterADroppedElement", "<a><:b/>&e;</a>", LoadStatus::kLoadedPartly, "a",
                    "an element TinyXML cannot read is not part of the tree: <:b/>", 1, 4},
        // Where TinyXML reads no reference, or keeps nothing of it in the tree, an '&' changes
        // nothing: predefined entities, character references, comments, CDATA sections, values
        // without quotes, the XML declaration, the DOCTYPE.
        DroppedCase{"AmpersandsTheTreeKeeps",
                    "<?xml version='1.0&x;'?><!DOCTYPE a [<!ENTITY e '&f;'>]><a v=x&y w='&quot;"
                    "&#65;'>&amp;&lt;&gt;&apos;<!-- &c; --><![CDATA[&d;]]></a>",
                    LoadStatus::kNotWellFormed, "a[v=x&y,w=\"A]",
                    "the XML version must be 1.0 or 1.1, not '1.0&x;'", 1, 7},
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

}  // namespace
