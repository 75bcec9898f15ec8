/*
 * Checks what compiled XML paths select, mostly by running tables of path texts against small
 * trees and comparing the ids and values that come back. The trees are parsed by XmlSerializer
 * from literals or generated text, or built by hand from a node class defined here, which shows
 * that selection works through the INode interface. Valid paths are compared by node ids and by
 * values; malformed ones by their message, byte offset and empty results. Further tests cover
 * copying, null roots, very long paths and a node reachable through two parents.
 */
#include <tolv/data/dom/xml/Path.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <tolv/data/dom/xml/XmlSerializer.h>

#include "TestHelpers.h"

namespace {

using tolv::SharedPtr;
using tolv::data::dom::INode;
using tolv::data::dom::NodePtr;
using tolv::data::dom::test::textOf;
using tolv::data::dom::xml::Path;
using tolv::data::dom::xml::XmlSerializer;
using Values = std::vector<std::string>;

// Book b3 stands inside b2 before b2's own title, so that document order is not the order
// of the books; t4 has no text; b5's note holds a tab.
const char kLibrary[] =
    "<library id='L' name='Tolv'>\n"
    "  <shelf id='s1'>\n"
    "    <book id='b1' lang='sv'><title id='t1'>Aniara</title></book>\n"
    "    <book id='b2' lang='en'>\n"
    "      <book id='b3' lang='sv'><title id='t3'>Inner</title></book>\n"
    "      <title id='t2'>Dune</title>\n"
    "    </book>\n"
    "    <box id='x1'><book id='b4'><title id='t4'/></book></box>\n"
    "  </shelf>\n"
    "  <shelf id='s2' floor='2'>\n"
    "    <book id='b5' lang='en' note='a\tb'><title id='t5'>Kim</title></book>\n"
    "  </shelf>\n"
    "</library>\n";

// A default namespace, two prefixes, and names without a prefix and with two colons.
const char kFeed[] =
    "<feed id='f' xmlns='http://www.w3.org/2005/Atom' xmlns:dc='http://purl.org/dc/elements/1.1/'"
    " xmlns:media='http://search.yahoo.com/mrss/'>\n"
    "  <title id='t0'>Feed</title>\n"
    "  <entry id='e1'>\n"
    "    <title id='t1'>One</title><dc:title id='d1'>Eins</dc:title>\n"
    "    <media:title id='m1'>Ett</media:title><subtitle id='s1'/><x:y:title id='xy'/>\n"
    "  </entry>\n"
    "  <dc:title id='d2'>Top</dc:title>\n"
    "</feed>\n";

// The document node of `text`, loaded by a serializer of its own; the nodes keep the
// document alive.
NodePtr load(const std::string& text) {
  // A failed parse is recorded with EXPECT, not ASSERT, because gtest's fatal assertions return
  // without a value and so compile only in void functions. The calling test goes on with whatever
  // handle comes back.
  XmlSerializer serializer;
  EXPECT_TRUE(serializer.parseData(text, false));
  return serializer.getDocumentNode();
}

// Gathers node addresses, so a node met twice is stored once. It recurses one frame per level and
// dereferences `node`, so it needs a handle that is not null and a tree of modest depth.
void collect(const NodePtr& node, std::set<const INode*>* nodes) {
  nodes->insert(node.get());
  for (const NodePtr& child : node->getNodes()) collect(child, nodes);
}

// The ids of `nodes`, separated by spaces; "<elsewhere>" for a node not of the tree of `root`.
std::string idsIn(const NodePtr& root, const INode::NodeList& nodes) {
  // Membership goes by address, not by id: a node with the right id from another load of the same
  // text still shows as "<elsewhere>".
  std::set<const INode*> tree;
  collect(root, &tree);
  std::string ids;
  for (const NodePtr& node : nodes) {
    if (!ids.empty()) ids += ' ';
    ids += tree.count(node.get()) != 0 ? textOf(node->getAttributeValue("id")) : "<elsewhere>";
  }
  return ids;
}

// Stated apart from the expected values, since an empty list is ambiguous: "//title@lang" asks for
// values and finds none, while "//book" asks for nodes.
enum class Gives { kNodes, kValues };

// One path with everything expected of it. For a path that gives values, `nodes` lists the
// elements that supplied them, so "//title/text()" leaves out t4, which has no text.
struct PathCase {
  const char* name;
  std::string path;
  std::string nodes;  // The ids of what select() gives.
  // One value for each id in `nodes`, in the same order; empty where the path gives nodes.
  Values values;
  Gives gives;
};

// gtest finds this when it prints a parameter; without it a failure would show the raw bytes of
// the row.
std::ostream& operator<<(std::ostream& os, const PathCase& row) { return os << row.name; }

// Positions count matching siblings under one parent, after the filters to their left. "//book[1]"
// gives b3 because it is the first book inside b2, though b2 itself is second in its shelf.
// "book[@lang='en'][1]" gives b2, since the filter has dropped b1 before counting. In
// "//book/title", t3 comes before t2 because b3 precedes b2's own title; going book by book would
// give t2 first.
const PathCase kLibraryCases[] = {
    {"ChildSteps", "library/shelf", "s1 s2", {}, Gives::kNodes},
    {"FirstStepIsTestedAgainstTheRoot", "shelf", "", {}, Gives::kNodes},
    {"LeadingSlash", "/library/shelf/book", "b1 b2 b5", {}, Gives::kNodes},
    {"AnyDepthFindsTheRoot", "//library", "L", {}, Gives::kNodes},
    {"AnyDepthInDocumentOrder", "//book", "b1 b2 b3 b4 b5", {}, Gives::kNodes},
    {"ChildOfNestedMatchesInDocumentOrder", "//book/title", "t1 t3 t2 t4 t5", {}, Gives::kNodes},
    {"AnyDepthTwiceGivesEachOnce", "//*//title", "t1 t3 t2 t4 t5", {}, Gives::kNodes},
    {"AnyDepthBelowAFilter", "//shelf[@floor]//title", "t5", {}, Gives::kNodes},
    {"BooksBelowAShelfInSwedish", "//shelf//book[@lang='sv']", "b1 b3", {}, Gives::kNodes},
    {"PositionAmongTheChildrenOfEachElement", "//book[1]", "b1 b3 b4 b5", {}, Gives::kNodes},
    {"PositionCountsWhatTheFilterLeft",
     "library/shelf/book[@lang='en'][1]",
     "b2 b5",
     {},
     Gives::kNodes},
    {"FilterAfterPosition", "library/shelf/book[1][@lang='sv']", "b1", {}, Gives::kNodes},
    {"AnyNameWithPosition", "library/*[2]", "s2", {}, Gives::kNodes},
    {"NoSuchPosition", "library/shelf[3]", "", {}, Gives::kNodes},
    {"AttributeValues", "//book@lang", "b1 b2 b3 b5", {"sv", "en", "sv", "en"}, Gives::kValues},
    {"AttributeAfterSlash", "library/*/@floor", "s2", {"2"}, Gives::kValues},
    {"AttributeOfTheRoot", "library@name", "L", {"Tolv"}, Gives::kValues},
    {"TextOfThoseThatHaveText",
     "//title/text()",
     "t1 t3 t2 t5",
     {"Aniara", "Inner", "Dune", "Kim"},
     Gives::kValues},
    {"ValueWithATabAsTinyXmlReadsIt", "//book[@note='a\tb']@id", "b5", {"b5"}, Gives::kValues},
    {"ValueNormalisedAsXPathWouldIsNotFound", "//book[@note='a b']", "", {}, Gives::kNodes},
    {"NoElementHasTheAttribute", "//title@lang", "", {}, Gives::kValues},
};

class PathTableTest : public testing::TestWithParam<PathCase> {};

// One compiled path over two trees of one text, and the free function for one use, give the
// same of each tree.
TEST_P(PathTableTest, SelectsTheSameFromEveryTree) {
  const PathCase& row = GetParam();
  // Compiled once, outside the loop, so that anything a selection left behind in the path would
  // show up with the second tree.
  const Path path(row.path);
  // Fatal, because the checks below mean nothing for a path that did not compile.
  ASSERT_TRUE(path.valid()) << path.error();
  EXPECT_EQ(path.givesValues(), row.gives == Gives::kValues);
  // Both trees live until the loop ends, so their nodes cannot share addresses, and a node kept
  // from the first tree would be reported as "<elsewhere>" in the second.
  for (const NodePtr& root : {load(kLibrary), load(kLibrary)}) {
    EXPECT_EQ(idsIn(root, path.select(root)), row.nodes);
    EXPECT_EQ(path.values(root), row.values);
    EXPECT_EQ(idsIn(root, tolv::data::dom::xml::select(root, row.path)), row.nodes);
  }
}

INSTANTIATE_TEST_SUITE_P(Library, PathTableTest, testing::ValuesIn(kLibraryCases),
                         [](const testing::TestParamInfo<PathCase>& row) {
                           // Replaces gtest's numbering in the test names, so each row's name must
                           // be unique and hold only characters gtest accepts there.
                           return std::string(row.param.name);
                         });

// Prefixes are compared as written and not resolved to namespaces.
TEST(PathTest, AnyPrefixMatchesNamesWithAndWithoutOne) {
  struct Row {
    std::string path;
    std::string nodes;
  };
  // "*:title" takes a bare name or one prefix: x:y:title has two colons and is left out, and
  // subtitle shows that the whole local name must match, not its tail. The position in
  // "*:title[2]" counts across prefixes: of t1, d1 and m1 the second is d1.
  const Row rows[] = {
      {"//*:title", "t0 t1 d1 m1 d2"},   {"//title", "t0 t1"},          {"//dc:title", "d1 d2"},
      {"feed/*:entry/*:title[2]", "d1"}, {"*:feed/*:entry/*:itle", ""}, {"//*:feed", "f"},
      {"//*[@xmlns:dc]", "f"},           {"//*:subtitle", "s1"},
  };
  const NodePtr root = load(kFeed);
  for (const Row& row : rows) {
    EXPECT_EQ(idsIn(root, Path(row.path).select(root)), row.nodes) << row.path;
  }
  // Namespace declarations are reachable as ordinary attributes.
  EXPECT_EQ(Path("*:feed@xmlns").values(root), Values{"http://www.w3.org/2005/Atom"});
}

struct WrongPath {
  std::string path;
  // Counted in bytes from 0. A path that stops too early is reported at its length, as "library/"
  // is at 8.
  std::size_t offset;
  std::string error;
};

// The path serves as the label, as these rows have no name of their own.
std::ostream& operator<<(std::ostream& os, const WrongPath& row) { return os << row.path; }

const char kFilterForms[] = "a filter is [N], [@NAME] or [@NAME='VALUE']";
const char kStepEnd[] = "expected /, //, [ or @";

// The offset points at what could not be accepted. In "library[@name!='x']" the bracket is byte 7
// and the name fills 9 to 12, so the "!" is at 13. An unclosed quote is reported where it opens,
// at 14, not at the end of the text. The position of twenty nines is more than 64 bits can hold.
const WrongPath kWrongPaths[] = {
    {"", 0, "expected NAME or *"},
    {"library/", 8, "expected NAME or *"},
    {"library///shelf", 9, "expected NAME or *"},
    {"library/..", 8, ". and .. are not supported"},
    {"child::library", 5, "axes (::) are not supported"},
    {"library[last()]", 8, kFilterForms},
    {"library[@name!='x']", 13, kFilterForms},
    {"library[2", 9, kFilterForms},
    {"library[0]", 8, "positions count from 1"},
    {"library[99999999999999999999]", 8, "the position is too large"},
    {"library[@name='x]", 14, "the quote is not closed"},
    {"library|shelf", 7, kStepEnd},
    {"*[@a='\xc3\xa9']|x", 10, kStepEnd},  // a byte offset: the letter takes two
    {"library/text()/x", 14, "text() ends the PATH"},
    {"library//text()", 9, "text() follows an element step, as in A/text()"},
    {"library/node()", 12,
     "no function is supported but text(), at the end after an element step (A/text())"},
    {"library@name/x", 12, "@NAME ends the PATH"},
    {"library/@*", 9, "expected NAME after @"},
    {"//*:", 4, "expected NAME after *:"},
    {"//*:*", 4, "expected NAME after *:"},
    {"//*:a:b", 5, kStepEnd},
};

class WrongPathTest : public testing::TestWithParam<WrongPath> {};

// A malformed path remains a usable object: it reports its error and gives empty results.
TEST_P(WrongPathTest, SaysWhatAndWhereAndSelectsNothing) {
  const WrongPath& row = GetParam();
  const Path path(row.path);
  EXPECT_FALSE(path.valid());
  EXPECT_EQ(path.error(), row.error);
  EXPECT_EQ(path.errorOffset(), row.offset);
  // Holds even where a value step was read before the fault, as in "library@name/x".
  EXPECT_FALSE(path.givesValues());
  const NodePtr root = load(kLibrary);
  EXPECT_TRUE(path.select(root).empty());
  EXPECT_TRUE(path.values(root).empty());
  EXPECT_TRUE(tolv::data::dom::xml::select(root, row.path).empty());
}

// The tests stay numbered, because paths contain characters that gtest does not allow in names.
INSTANTIATE_TEST_SUITE_P(Paths, WrongPathTest, testing::ValuesIn(kWrongPaths));

TEST(PathTest, CopiesAndAssignmentsSelectAsTheirSource) {
  const NodePtr root = load(kLibrary);
  Path path("//book@lang");
  const Path copy(path);
  // Starts out malformed, so the assignment has to replace the old error and offset as well as the
  // steps.
  Path assigned("library[");
  assigned = path;
  // A path moved from stays as it was: moving copies, as the checks know.
  const Path moved(std::move(path));  // NOLINT(performance-move-const-arg)
  const Values languages = {"sv", "en", "sv", "en"};
  // NOLINTNEXTLINE(bugprone-use-after-move)
  const std::vector<const Path*> all = {&path, &copy, &assigned, &moved};
  // Goes through pointers so that the four objects themselves are checked and not fresh copies of
  // them.
  for (const Path* each : all) {
    EXPECT_TRUE(each->valid());
    EXPECT_EQ(each->error(), "");
    EXPECT_EQ(each->errorOffset(), 0u);
    EXPECT_EQ(each->values(root), languages);
  }
  // Turning one copy into a malformed path must leave the others working, which the last check
  // confirms for `copy`.
  assigned = Path("library[");
  EXPECT_FALSE(assigned.valid());
  EXPECT_EQ(assigned.errorOffset(), 8u);
  EXPECT_EQ(copy.values(root), languages);
}

// The paths themselves are valid, so the empty results come from the null root alone.
TEST(PathTest, EmptyHandleGivesNothing) {
  EXPECT_TRUE(Path("//book").select(NodePtr()).empty());
  EXPECT_TRUE(Path("//book@lang").values(NodePtr()).empty());
}

// Paths longer than one word of steps: e/e/.../e selects the element at that depth, and
// //e//e...//e those at that depth and deeper.
TEST(PathTest, LongPathsCountEveryStep) {
  constexpr int kDepth = 140;
  std::string text;
  // Each level holds one element whose d is its depth from 0, so a path of n child steps ends at d
  // = n - 1.
  for (int depth = 0; depth < kDepth; ++depth) text += "<e d='" + std::to_string(depth) + "'>";
  for (int depth = 0; depth < kDepth; ++depth) text += "</e>";
  const NodePtr root = load(text);
  // The lengths fall on both sides of 64 and 128 steps, and the last one reaches the deepest
  // element.
  for (const int steps : {62, 63, 64, 65, 127, 128, 140}) {
    std::string children = "e";
    std::string anyDepth = "//e";
    for (int i = 1; i < steps; ++i) {
      children += "/e";
      anyDepth += "//e";
    }
    EXPECT_EQ(Path(children + "@d").values(root), Values{std::to_string(steps - 1)}) << steps;
    // An element matches when at least steps - 1 others enclose it: with 62 steps, depths 61 to
    // 139 match, which is 79 elements; with 140 only the deepest does.
    EXPECT_EQ(Path(anyDepth).select(root).size(), static_cast<std::size_t>(kDepth - steps + 1))
        << steps;
  }
}

// A client's own node: a name, attributes of any alternative, children.
class RecordNode : public INode {
 public:
  // The constructor is private, so a node can only be created already owned by a shared handle.
  static SharedPtr<RecordNode> make(std::string name, AttributeMap attributes = {}) {
    return SharedPtr<RecordNode>(new RecordNode(std::move(name), std::move(attributes)));
  }
  void addNode(NodePtr node) override {
    // Ignores a null handle, and the node itself, which would otherwise own itself and never be
    // released.
    if (node && node.get() != this) children_.push_back(std::move(node));
  }
  // The two lookups find nothing on purpose of the expected results below: those can only come
  // from walking getNodes().
  NodePtr getNodeByName(const std::string& /*name*/) const override { return {}; }
  NodePtr getNodeById(const std::string& /*id*/) const override { return {}; }
  const NodeList& getNodes() const override { return children_; }
  std::string getName() const override { return name_; }
  void setName(const std::string& name) override { name_ = name; }
  const AttributeMap& getAttributes() const override { return attributes_; }
  ValueType getAttributeValue(const std::string& name) const override {
    const auto found = attributes_.find(name);
    // A missing attribute and one that holds NullType look the same here; only the map tells them
    // apart.
    return found != attributes_.end() ? found->second : ValueType(NullType());
  }
  void setAttributeValue(const std::string& /*name*/, const ValueType& /*value*/) override {}
  virtual ~RecordNode() = default;

 private:
  RecordNode(std::string name, AttributeMap attributes)
      : name_(std::move(name)), attributes_(std::move(attributes)) {}

  std::string name_;
  AttributeMap attributes_;
  NodeList children_;
};

TEST(PathTest, WorksOnAClientsOwnNodes) {
  const SharedPtr<RecordNode> root = RecordNode::make("catalog");
  // Gives a node an attribute n of the type under test, and an id for idsIn() to report.
  const auto withValue = [](const INode::ValueType& value, const std::string& id) {
    INode::AttributeMap attributes;
    attributes.insert({"n", value});
    attributes.insert({"id", id});
    return attributes;
  };
  const SharedPtr<RecordNode> group = RecordNode::make("my:group", withValue(7, "g"));
  // An unsigned char has to come out as the number "200", not as a character.
  root->addNode(RecordNode::make("item", withValue(static_cast<unsigned char>(200), "i1")));
  root->addNode(group);
  group->addNode(RecordNode::make("item", withValue(2.5f, "i2")));
  group->addNode(RecordNode::make("item", withValue(INode::NullType(), "i3")));
  group->addNode(RecordNode::make("item", withValue(std::string("x"), "i4")));
  const NodePtr tree = root;

  // Values are turned into text in document order. The NullType attribute of i3 still counts as
  // present and gives an empty string, so it keeps its place in the list.
  EXPECT_EQ(Path("//item@n").values(tree), (Values{"200", "2.5", "", "x"}));
  // Filters compare against that same text, so the int 7 matches '7'.
  EXPECT_EQ(idsIn(tree, Path("//*[@n='7']").select(tree)), "g");
  EXPECT_EQ(idsIn(tree, Path("catalog/*:group/item[@n='2.5']").select(tree)), "i2");
  // Both filters must hold; the NullType value equals the empty text.
  EXPECT_EQ(idsIn(tree, Path("//item[@n=''][@id]").select(tree)), "i3");
  // Only an XmlNode has text.
  EXPECT_TRUE(Path("//item/text()").select(tree).empty());
  EXPECT_TRUE(Path("//item/text()").values(tree).empty());
}

// Shared handles let one node stand under two parents: it is met at each place.
TEST(PathTest, NodeUnderTwoParentsIsMetAtEachPlace) {
  const SharedPtr<RecordNode> root = RecordNode::make("catalog");
  const SharedPtr<RecordNode> first = RecordNode::make("group");
  const SharedPtr<RecordNode> second = RecordNode::make("group");
  INode::AttributeMap attributes;
  attributes.insert({"id", std::string("shared")});
  const SharedPtr<RecordNode> shared = RecordNode::make("item", attributes);
  root->addNode(first);
  root->addNode(second);
  first->addNode(shared);
  second->addNode(shared);
  const NodePtr tree = root;
  // Results are not merged by node address: one node reached by two routes gives its value twice.
  EXPECT_EQ(Path("//item@id").values(tree), (Values{"shared", "shared"}));
  // Only the second group is entered, so the shared node is met once.
  EXPECT_EQ(Path("catalog/group[2]/item").select(tree).size(), 1u);
}

}  // namespace
