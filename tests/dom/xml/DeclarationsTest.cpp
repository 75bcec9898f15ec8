// What a document declares in its DOCTYPE's internal subset: entities replaced, attributes
// supplied and normalized, nothing outside the text read, and expansions that would grow
// without bound refused.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include <tolv/data/dom/xml/XmlNode.h>
#include <tolv/data/dom/xml/XmlSerializer.h>

#include "LoadReportChecks.h"
#include "NotificationRecorder.h"
#include "TestHelpers.h"

namespace {

using tolv::data::dom::NodePtr;
using tolv::data::dom::test::expectReport;
using tolv::data::dom::test::NotificationRecorder;
using tolv::data::dom::test::render;
using tolv::data::dom::test::repeat;
using tolv::data::dom::test::ScratchDir;
using tolv::data::dom::xml::getColumn;
using tolv::data::dom::xml::getLine;
using tolv::data::dom::xml::getText;
using tolv::data::dom::xml::LoadStatus;
using tolv::data::dom::xml::XmlSerializer;

// A document of root r whose internal subset is `subset`.
std::string withSubset(const std::string& subset, const std::string& body) {
  return "<!DOCTYPE r [" + subset + "]>" + body;
}

// The text of every element, depth first, joined by '|'.
std::string texts(const NodePtr& node) {
  // An element without text still gives its separator: r with text a, a child b with text c and an
  // empty child d come out as "a|c|". So the expected strings also show how many elements there
  // are. The handle must not be empty, as the children are read through it.
  std::string out = getText(node);
  for (const NodePtr& child : node->getNodes()) out += "|" + texts(child);
  return out;
}

// Loads `text` through parseData() and through parse() of a file holding it; both must agree.
class DeclarationsTest : public ::testing::Test {
 protected:
  bool loadBoth(const std::string& text) {
    const bool fromFile = serializer_.parse(dir_.write("doc.xml", text), false);
    const std::string fileTree = render(serializer_.getDocumentNode());
    const std::string fileReport = serializer_.getLoadReport().description;
    const bool fromData = serializer_.parseData(text, false);
    EXPECT_EQ(fromFile, fromData);
    EXPECT_EQ(fileTree, render(serializer_.getDocumentNode()));
    EXPECT_EQ(fileReport, serializer_.getLoadReport().description);
    return fromData;
  }

  // GoogleTest makes a new fixture for each test, so each test has its own folder and its own
  // serializer, and doc.xml is overwritten only by later loads of the same test.
  ScratchDir dir_;
  XmlSerializer serializer_;
};

// The cases fill the fields by position, so their order matters, and status comes last because
// most cases leave it at its default. The field texts is a std::string and not a C string because
// one case expects a NUL inside it, where a C string would end.
struct ReplacedCase {
  const char* name;
  std::string text;
  const char* tree;
  std::string texts;
  // What XML itself allows of the subset is apart from what the library applies of it.
  LoadStatus status = LoadStatus::kLoaded;
  // GoogleTest finds this function by argument-dependent lookup and prints the case's name where
  // it would otherwise dump the bytes of the struct.
  friend void PrintTo(const ReplacedCase& c, std::ostream* out) { *out << c.name; }
};

// DeclarationsTest already derives from ::testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class ReplacedTest : public DeclarationsTest, public ::testing::WithParamInterface<ReplacedCase> {};

// A case whose status is kNotWellFormed still has to load and give its whole tree, so the return
// value and the status are checked apart. The first check is fatal because texts() reads through
// the root, which an unsuccessful load does not provide.
TEST_P(ReplacedTest, TreeHoldsWhatTheSubsetDeclares) {
  const ReplacedCase& c = GetParam();
  ASSERT_TRUE(loadBoth(c.text));
  EXPECT_EQ(serializer_.getLoadReport().status, c.status)
      << serializer_.getLoadReport().description;
  EXPECT_EQ(render(serializer_.getDocumentNode()), c.tree);
  EXPECT_EQ(texts(serializer_.getDocumentNode()), c.texts);
}

// Trees list attributes in the map's order, by name, not as written. In
// EscapedCharacterReferencesStayData the literal of lt2 becomes &#60; when it is declared and a
// less-than sign only when used, so the text reads like a tag but makes no element b. In
// TokenizedValuesNormalized the value of t loses its outer spaces and keeps one between x and y,
// while c, being CDATA, keeps all of its own. In DefaultAndFixedValues the written d=w wins over
// the default dv, and i, which is #IMPLIED, is not supplied.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplacedTest,
    ::testing::Values(
        ReplacedCase{"InText", withSubset("<!ENTITY e 'ev'>", "<r>a &e; b</r>"), "r", "a ev b"},
        ReplacedCase{"InAValue", withSubset("<!ENTITY e 'ev'>", "<r v='x&e;y'/>"), "r[v=xevy]", ""},
        ReplacedCase{"Nested",
                     withSubset("<!ENTITY e 'x&f;y'><!ENTITY f '&amp;F'>", "<r v='&e;'>&e;</r>"),
                     "r[v=x&Fy]", "x&Fy"},
        ReplacedCase{"MarkupBecomesElements",
                     withSubset("<!ENTITY e \"<foo a='1'>t</foo><bar/>\">", "<r>&e;</r>"),
                     "r(foo[a=1],bar)", "|t|"},
        ReplacedCase{"MarkupFromCharacterReferences",
                     withSubset("<!ENTITY e '&#60;b/&#62;'>", "<r>&e;</r>"), "r(b)", "|"},
        // A reference to a reference stays one until the entity is used: then it is data.
        ReplacedCase{"EscapedCharacterReferencesStayData",
                     withSubset("<!ENTITY lt2 '&#38;#60;'><!ENTITY amp2 '&#38;#38;'>",
                                "<r v='&lt2;&amp2;'>&lt2;b/&gt;&amp2;</r>"),
                     "r[v=<&]", "<b/>&"},
        // A reference to NUL, which no text holds, stays one for TinyXML to read as it reads
        // one in any text.
        ReplacedCase{"ReferenceToNulStaysAReference",
                     withSubset("<!ENTITY e 'a&#0;<b/>'>", "<r>&e;</r>"), "r(b)",
                     std::string("a\0|", 3), LoadStatus::kNotWellFormed},
        ReplacedCase{
            "QuotesInAValue",
            withSubset("<!ENTITY q '\"'><!ENTITY a \"'\">", "<r v=\"&q;&a;\" w='&q;&a;'/>"),
            "r[v=\"',w=\"']", ""},
        ReplacedCase{"WhiteSpaceOfAReplacementInAValue",
                     withSubset("<!ENTITY s 'a\n\tb'>", "<r v='&s;'/>"), "r[v=a  b]", ""},
        ReplacedCase{"DeclaredThroughAParameterEntity",
                     withSubset("<!ENTITY % p \"<!ENTITY e 'pe'>\">%p;", "<r>&e;</r>"), "r", "pe"},
        ReplacedCase{"ParameterEntityInALiteral",
                     withSubset("<!ENTITY % p 'pv'><!ENTITY e 'x%p;'>", "<r>&e;</r>"), "r", "xpv",
                     LoadStatus::kNotWellFormed},
        // What the subset's comments and literals hold declares nothing and ends nothing.
        ReplacedCase{
            "CommentsAndLiteralsOfTheSubset",
            withSubset("<!-- <!ENTITY e 'comment'> ] --><!ENTITY e \"a>]'b\">", "<r>&e;</r>"), "r",
            "a>]'b"},
        ReplacedCase{"ParameterEntityReferringToItself",
                     withSubset("<!ENTITY % p \"%p;<!ENTITY e 'x'>\">%p;", "<r>&e;</r>"), "r", "x",
                     LoadStatus::kNotWellFormed},
        ReplacedCase{"FirstDeclarationBinds",
                     withSubset("<!ENTITY e 'first'><!ENTITY e 'second'>", "<r>&e;</r>"), "r",
                     "first"},
        ReplacedCase{"PredefinedEntitiesStayPredefined",
                     withSubset("<!ENTITY lt '&#38;#60;'><!ENTITY amp 'x'>", "<r>&lt;&amp;</r>"),
                     "r", "<&"},
        ReplacedCase{"ExternalDtdChangesNothing",
                     "<!DOCTYPE r SYSTEM 'nowhere.dtd' [<!ENTITY e 'x'>]><r>&e;</r>", "r", "x"},
        ReplacedCase{"DefaultAndFixedValues",
                     withSubset("<!ATTLIST r d CDATA 'dv' f CDATA #FIXED 'fx' i CDATA #IMPLIED "
                                "q CDATA #REQUIRED>",
                                "<r d='w' q='1'/>"),
                     "r[d=w,f=fx,q=1]", ""},
        ReplacedCase{"DefaultHoldsAnEntityAndAQuote",
                     withSubset("<!ENTITY e 'E'><!ATTLIST b d CDATA '&e;\"!'>", "<r><b/></r>"),
                     "r(b[d=E\"!])", "|"},
        ReplacedCase{
            "FirstAttributeDeclarationBinds",
            withSubset("<!ATTLIST r d CDATA 'one'><!ATTLIST r d CDATA 'two' e CDATA 'e'>", "<r/>"),
            "r[d=one,e=e]", ""},
        ReplacedCase{"TokenizedValuesNormalized",
                     withSubset("<!ENTITY sp ' '><!ATTLIST r t NMTOKENS #IMPLIED id ID #IMPLIED "
                                "c CDATA #IMPLIED e (x|y) ' y ' n NOTATION (z) #IMPLIED>",
                                "<r t='  x &sp;&#32;\ty ' id=' i ' c=' c  c ' n=' z'/>"),
                     "r[c= c  c ,e=y,id=i,n=z,t=x y]", ""},
        ReplacedCase{"ElementsFromAnEntityGetDefaults",
                     withSubset("<!ATTLIST foo d CDATA 'dv'><!ENTITY e '<foo/>'>", "<r>&e;</r>"),
                     "r(foo[d=dv])", "|"}),
    [](const ::testing::TestParamInfo<ReplacedCase>& row) { return row.param.name; });

// The load is made with true as its second argument, unlike those of loadBoth(), and goes through
// parseData() once, so that the recorder sees a single stream of events.
TEST_F(DeclarationsTest, SuppliedAttributesAndElementsFromEntitiesAreNotified) {
  // The recorder has to be connected before the load, as the events are sent while the text is
  // being read.
  NotificationRecorder recorder(serializer_);
  ASSERT_TRUE(serializer_.parseData(
      withSubset("<!ATTLIST b d CDATA 'v'><!ENTITY e \"<b x='1'/><c/>\">", "<r>&e;<d/></r>"),
      true));
  // For b the written attribute x comes before the supplied d, although d sorts first by name, so
  // the events do not follow the order of the attribute map. The elements born from the entity
  // stand between their parent r and the later sibling d, just as if they had been written there.
  EXPECT_EQ(recorder.events,
            (std::vector<std::string>{"node:r", "node:b", "attr:x", "attr:d", "node:c", "node:d"}));
}

// Elements after a reference keep their own places; those born from an entity take the place
// of its reference.
TEST_F(DeclarationsTest, PlacesAreThoseOfTheTextAsWritten) {
  const std::string text =
      "<!DOCTYPE r [\n<!ENTITY e '<b/>\n<c/>'>\n"
      "<!ENTITY long 'a replacement text longer than the line it is used on'>\n]>\n"
      "<r>&long;<x/>\n  &e;<y/></r>";
  ASSERT_TRUE(loadBoth(text));
  const NodePtr root = serializer_.getDocumentNode();
  struct Place {
    std::string name;
    int line;
    int column;
  };
  const std::vector<Place> expected = {{"x", 6, 10}, {"b", 7, 3}, {"c", 7, 3}, {"y", 7, 6}};
  // This check is fatal because the loop below indexes the children by the positions in the
  // expected list.
  ASSERT_EQ(root->getNodes().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const NodePtr& node = root->getNodes()[i];
    EXPECT_EQ(node->getName(), expected[i].name);
    EXPECT_EQ(getLine(node), expected[i].line) << expected[i].name;
    EXPECT_EQ(getColumn(node), expected[i].column) << expected[i].name;
  }
  // The root stands before every reference, so its place depends only on the lines of the subset
  // being counted.
  EXPECT_EQ(getLine(root), 6);
  EXPECT_EQ(getColumn(root), 1);
}

// A fault TinyXML finds in the copy is placed in the text as written.
TEST_F(DeclarationsTest, FaultAfterAReplacementIsPlacedInTheText) {
  // The end tag of c meets the open b on the second line of the text, after a reference on the
  // first. The tree is not looked at here, only the status and the line of the report.
  ASSERT_FALSE(loadBoth(withSubset("<!ENTITY e 'a long replacement'>", "<r>&e;\n <b></c></r>")));
  const auto& report = serializer_.getLoadReport();
  EXPECT_EQ(report.status, LoadStatus::kMalformed);
  EXPECT_EQ(report.line, 2);
}

// The words are fragments of the description, looked for one by one and in no order, so the rest
// of the sentence can be reworded without touching the cases. They hold what a reader of the
// message needs: the entity and the reason.
struct RefusedCase {
  const char* name;
  std::string text;
  LoadStatus status;
  std::vector<std::string> words;  // each must stand in the description
  friend void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }
};

class RefusedTest : public DeclarationsTest, public ::testing::WithParamInterface<RefusedCase> {};

// A refusal must leave no part of a tree behind, and its report must have a place. Lines count
// from 1, and 0 stands for no place, as in the loaded cases of PartlyTest.
TEST_P(RefusedTest, RefusesWithNoTreeAndNamesTheEntity) {
  const RefusedCase& c = GetParam();
  ASSERT_FALSE(loadBoth(c.text));
  EXPECT_FALSE(serializer_.getDocumentNode());
  const auto& report = serializer_.getLoadReport();
  EXPECT_EQ(report.status, c.status);
  for (const std::string& word : c.words) {
    EXPECT_NE(report.description.find(word), std::string::npos)
        << "no \"" << word << "\" in: " << report.description;
  }
  EXPECT_GT(report.line, 0);
}

// Each level holds ten references to the one below: 10^9 copies of `base` at the top, used
// in `body`. Of an empty base that writes nothing, but still 10^9 references to visit.
std::string billionLaughs(const std::string& base = "lol",
                          const std::string& body = "<r>&lol9;</r>") {
  // With the default base the document is about 740 bytes long: ten references of six characters
  // on each of nine levels. Expanded in full, lol1 holds 10 copies, lol2 100 and lol9 10^9, or
  // three billion characters.
  std::string subset = "<!ENTITY lol0 '" + base + "'>";
  for (int level = 1; level <= 9; ++level) {
    subset += "<!ENTITY lol" + std::to_string(level) + " '" +
              repeat("&lol" + std::to_string(level - 1) + ";", 10) + "'>";
  }
  return withSubset(subset, body);
}

// Parameter entities ten times the one before on each level, brought into literals (`&#37;`
// not resolved: %) or read again as declarations at every reference (`&#37;`: %).
std::string parameterLaughs(const std::string& percent) {
  // With a plain percent sign each literal takes in the one before as it is declared: a1 is 100
  // characters long, a2 1000, and a9 would be 10^10. With the character reference each literal
  // keeps ten references as text, and nothing grows until the reference to a9 after the last
  // declaration has them read. That final reference is therefore needed for the second form.
  std::string subset = "<!ENTITY % a0 'xxxxxxxxxx'>";
  for (int level = 1; level <= 9; ++level) {
    subset += "<!ENTITY % a" + std::to_string(level) + " '" +
              repeat(percent + "a" + std::to_string(level - 1) + ";", 10) + "'>";
  }
  return withSubset(subset + "%a9;", "<r/>");
}

// A text that is small, an entity that is large, and many references to it.
std::string quadratic(const std::string& reference) {
  // There is one level of entities and no recursion, so a limit on nesting alone would not stop
  // it. For &big; the document is about 120 KB, of which the references take 100 KB, and the full
  // expansion is 20000 times 20000, or 4 * 10^8 characters.
  return withSubset("<!ENTITY big '" + std::string(20000, 'x') + "'>",
                    "<r>" + repeat(reference, 20000) + "</r>");
}

// Eight levels of elements per entity, nested through 70 entities: 560 in all.
std::string deepThroughEntities() {
  // Each entity is balanced by itself and only eight elements deep, and the document as written
  // has just r, so the depth shows only once the references are followed. The expansion is about 4
  // KB, small enough that the expected refusal is for depth and not for size.
  std::string subset = "<!ENTITY d0 '<e/>'>";
  for (int level = 1; level <= 70; ++level) {
    subset += "<!ENTITY d" + std::to_string(level) + " '" + repeat("<e>", 8) + "&d" +
              std::to_string(level - 1) + ";" + repeat("</e>", 8) + "'>";
  }
  return withSubset(subset, "<r>&d70;</r>");
}

// ElementLeftOpen and EndTagWithoutStart would give matching tags once pasted together, yet are
// refused, as each entity must be balanced by itself. In LessThanInAValue the character reference
// is resolved when the entity is declared, so the replacement holds a real less-than sign.
// LessThanInAValueThroughAnother expects the name of f, which holds the sign, and not of e, which
// the value refers to. The parameter entity cases leave out the number after %a, so they do not
// fix the level at which the limit is met.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedTest,
    ::testing::Values(
        RefusedCase{"DirectRecursion",
                    withSubset("<!ENTITY a 'x&a;'>", "<r>&a;</r>"),
                    LoadStatus::kMalformed,
                    {"&a;", "recursive"}},
        RefusedCase{"IndirectRecursion",
                    withSubset("<!ENTITY a '&b;'><!ENTITY b '&c;'><!ENTITY c '&a;'>", "<r>&a;</r>"),
                    LoadStatus::kMalformed,
                    {"&a;", "recursive"}},
        RefusedCase{"RecursionInAValue",
                    withSubset("<!ENTITY a '&a;'>", "<r v='&a;'/>"),
                    LoadStatus::kMalformed,
                    {"&a;", "recursive"}},
        RefusedCase{"ElementLeftOpen",
                    withSubset("<!ENTITY e '<b>'>", "<r>&e;</b></r>"),
                    LoadStatus::kMalformed,
                    {"&e;", "balanced", "<b>"}},
        RefusedCase{"EndTagWithoutStart",
                    withSubset("<!ENTITY e '</r><r>'>", "<r>&e;</r>"),
                    LoadStatus::kMalformed,
                    {"&e;", "balanced", "</r>"}},
        RefusedCase{"LessThanInAValue",
                    withSubset("<!ENTITY e '&#60;'>", "<r v='&e;'/>"),
                    LoadStatus::kMalformed,
                    {"&e;", "'<'", "attribute value"}},
        RefusedCase{"LessThanInAValueThroughAnother",
                    withSubset("<!ENTITY f 'a<b'><!ENTITY e '&f;'>", "<r v='&e;'/>"),
                    LoadStatus::kMalformed,
                    {"&f;", "'<'"}},
        RefusedCase{"Exponential", billionLaughs(), LoadStatus::kTooLarge, {"&lol9;", "100 times"}},
        RefusedCase{"ExponentialOfNothing",
                    billionLaughs(""),
                    LoadStatus::kTooLarge,
                    {"&lol9;", "100 times"}},
        RefusedCase{"ExponentialOfNothingInAValue",
                    billionLaughs("", "<r v='&lol9;'/>"),
                    LoadStatus::kTooLarge,
                    {"&lol9;", "100 times"}},
        RefusedCase{"ExponentialThroughParameterEntities",
                    parameterLaughs("%"),
                    LoadStatus::kTooLarge,
                    {"parameter entity %a", "100 times"}},
        RefusedCase{"ParameterEntitiesReadAgainAndAgain",
                    parameterLaughs("&#37;"),
                    LoadStatus::kTooLarge,
                    {"parameter entity %a", "100 times"}},
        RefusedCase{"QuadraticInContent",
                    quadratic("&big;"),
                    LoadStatus::kTooLarge,
                    {"&big;", "100 times"}},
        RefusedCase{
            "QuadraticInValues", quadratic("<b v='&big;'/>"), LoadStatus::kTooLarge, {"&big;"}},
        RefusedCase{"TooDeepOnceExpanded",
                    deepThroughEntities(),
                    LoadStatus::kTooDeep,
                    {"deeper than 512"}}),
    [](const ::testing::TestParamInfo<RefusedCase>& row) { return row.param.name; });

// Here the description is given whole, unlike the words of RefusedCase, since its wording tells
// the reader which reference stayed and why. Line and column are those of the reference, or 0 and
// 0 with an empty description where there is nothing to report.
struct PartlyCase {
  const char* name;
  std::string text;
  LoadStatus status;
  const char* texts;
  std::string description;
  int line;
  int column;
  friend void PrintTo(const PartlyCase& c, std::ostream* out) { *out << c.name; }
};

class PartlyTest : public DeclarationsTest, public ::testing::WithParamInterface<PartlyCase> {};

// These loads succeed and have a tree. What is checked is that the report admits what was left
// out, and that the text holds the name and semicolon TinyXML keeps of such a reference, without
// its ampersand.
TEST_P(PartlyTest, SaysWhatIsNotReplaced) {
  const PartlyCase& c = GetParam();
  ASSERT_TRUE(loadBoth(c.text));
  expectReport(serializer_.getLoadReport(), c.status, c.description, c.line, c.column);
  EXPECT_EQ(texts(serializer_.getDocumentNode()), c.texts);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PartlyTest,
    ::testing::Values(
        PartlyCase{"ExternalEntity", "<!DOCTYPE r [<!ENTITY e SYSTEM 'e.xml'>]>\n<r>x&e;</r>",
                   LoadStatus::kLoadedPartly, "xe;",
                   "the entity reference &e; is not expanded (it is an external entity, and the "
                   "library reads no external entity): TinyXML keeps e; as text",
                   2, 5},
        PartlyCase{"UndeclaredAfterAReplacement",
                   "<!DOCTYPE r [<!ENTITY f 'a long text'>]>\n<r>&f;&g;</r>",
                   LoadStatus::kLoadedPartly, "a long textg;",
                   "the entity reference &g; is not expanded (nothing in the text declares it): "
                   "TinyXML keeps g; as text",
                   2, 7},
        PartlyCase{"UndeclaredWithAnExternalDtd", "<!DOCTYPE r SYSTEM 'r.dtd'>\n<r>&g;</r>",
                   LoadStatus::kLoadedPartly, "g;",
                   "the entity reference &g; is not expanded (nothing in the text declares it, "
                   "and the library reads no external DTD): TinyXML keeps g; as text",
                   2, 4},
        PartlyCase{"DeclarationsAfterAnUnreadParameterEntity",
                   "<!DOCTYPE r [<!ENTITY % p SYSTEM 'p.ent'>\n%p;<!ENTITY e 'x'>]><r>&e;</r>",
                   LoadStatus::kLoadedPartly, "e;",
                   "the parameter entity reference %p; is not read, as the library reads no "
                   "external entity: the entity and attribute-list declarations after it are "
                   "not applied",
                   2, 1},
        PartlyCase{"DeclarationsAfterAnUndeclaredParameterEntity",
                   "<!DOCTYPE r [\n%p;<!ENTITY e 'x'>]><r>&e;</r>", LoadStatus::kLoadedPartly, "e;",
                   "the parameter entity reference %p; is not read, as nothing in the text "
                   "declares it: the entity and attribute-list declarations after it are not "
                   "applied",
                   2, 1},
        PartlyCase{"EntityAnUndeclaredParameterEntityMayDeclare", "<!DOCTYPE r [%p;]>\n<r>&e;</r>",
                   LoadStatus::kLoadedPartly, "e;",
                   "the entity reference &e; is not expanded (nothing the library read declares "
                   "it, as it does not apply the declarations after %p;, which nothing in the "
                   "text declares): TinyXML keeps e; as text",
                   2, 4},
        PartlyCase{"EntityAnExternalParameterEntityMayDeclare",
                   "<!DOCTYPE r [<!ENTITY % p SYSTEM 'p.ent'>%p;]>\n<r>&e;</r>",
                   LoadStatus::kLoadedPartly, "e;",
                   "the entity reference &e; is not expanded (nothing the library read declares "
                   "it, as it reads no external entity such as %p;): TinyXML keeps e; as text",
                   2, 4},
        PartlyCase{"UnreadParameterEntityWithNothingAfter",
                   "<!DOCTYPE r [<!ENTITY e 'x'><!ENTITY % p SYSTEM 'p.ent'>%p;]><r>&e;</r>",
                   LoadStatus::kLoaded, "x", "", 0, 0},
        PartlyCase{"ExternalDtdAlone", "<!DOCTYPE r SYSTEM 'r.dtd'><r>t</r>", LoadStatus::kLoaded,
                   "t", "", 0, 0}),
    [](const ::testing::TestParamInfo<PartlyCase>& row) { return row.param.name; });

// Whatever the path or URL, a file a document names is never opened.
TEST_F(DeclarationsTest, ReadsNoFileTheDocumentNames) {
  // Both files really exist and hold the word looked for below, so a library that opened either
  // would show it. Paths that lead nowhere would let the test pass without proving anything.
  const std::string secret = dir_.write("secret.txt", "SECRET");
  const std::string declarations = dir_.write("p.ent", "<!ENTITY e 'SECRET'>");
  // The list goes through the ways a document can name a file: a system identifier as a path and
  // as a file URL, a public identifier with a path, an external parameter entity and an external
  // DTD. The last two name the file of declarations, which would declare e if it were read.
  const std::vector<std::string> documents = {
      "<!DOCTYPE r [<!ENTITY e SYSTEM '" + secret + "'>]><r v='&e;'>&e;</r>",
      "<!DOCTYPE r [<!ENTITY e SYSTEM 'file://" + secret + "'>]><r>&e;</r>",
      "<!DOCTYPE r [<!ENTITY e PUBLIC 'id' '" + secret + "'>]><r>&e;</r>",
      "<!DOCTYPE r [<!ENTITY % p SYSTEM '" + declarations + "'>%p;]><r>&e;</r>",
      "<!DOCTYPE r SYSTEM '" + declarations + "'><r>&e;</r>"};
  for (const std::string& text : documents) {
    ASSERT_TRUE(loadBoth(text)) << text;
    // Each document still refers to e, which stays unexpanded, so the load has to be reported as
    // partial.
    EXPECT_EQ(serializer_.getLoadReport().status, LoadStatus::kLoadedPartly) << text;
    // render() shows the attribute values and texts() the text of the elements. Both are searched,
    // as the first document uses the entity in either place.
    const std::string tree =
        render(serializer_.getDocumentNode()) + texts(serializer_.getDocumentNode());
    EXPECT_EQ(tree.find("SECRET"), std::string::npos) << text;
  }
}

}  // namespace
