/*
 * Runs short call sequences on two sibling elements of a freshly loaded tree and compares the
 * rendered nodes with the text each row expects. A row is a callable that gets the serializer's
 * owning pointer and both nodes, so it can set, copy, assign, load again or destroy before it
 * reads. The test body loads the tree, keeps its root and leaves the first read of the maps to the
 * row.
 */
#include <tolv/data/dom/xml/XmlSerializer.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "TestHelpers.h"

namespace {

using tolv::data::dom::INode;
using tolv::data::dom::NodePtr;
using tolv::data::dom::test::render;
using tolv::data::dom::test::textOf;
using tolv::data::dom::xml::XmlNode;
using tolv::data::dom::xml::XmlSerializer;

// A node's attribute map shows the attributes its element had when the node was made, in
// whatever order the calls that could change or share the element come before it is first
// read. Each row starts from the tree of kMapText, with e and f not yet read, and renders the
// nodes it reads in the order it reads them, the one a fault would show first.
struct MapSequenceCase {
  const char* name;
  // Takes the owning pointer itself, so a row can either reset the serializer or destroy it.
  std::function<std::string(std::unique_ptr<XmlSerializer>*, const NodePtr& e, const NodePtr& f)>
      calls;
  std::string maps;
  friend void PrintTo(const MapSequenceCase& c, std::ostream* out) { *out << c.name; }
};

// Each element lists its later name first, so the expected e[a=1,z=26] shows the map's order by
// name and not the order in the text.
const char* const kMapText = "<r><e z='26' a='1'/><f y='25' b='2'/></r>";

// A cast to a reference throws std::bad_cast for a node of another type, where a pointer cast
// would hand the row a null.
XmlNode& asXmlNode(const NodePtr& node) { return dynamic_cast<XmlNode&>(*node); }

class XmlSerializerMapSequenceTest : public ::testing::TestWithParam<MapSequenceCase> {};

TEST_P(XmlSerializerMapSequenceTest, MapShowsTheAttributesAsWritten) {
  auto serializer = std::make_unique<XmlSerializer>();
  ASSERT_TRUE(serializer->parseData(kMapText, false));
  // root stays held during the call, so the nodes outlive a serializer that the row resets or
  // destroys.
  const NodePtr root = serializer->getDocumentNode();
  EXPECT_EQ(GetParam().calls(&serializer, root->getNodes()[0], root->getNodes()[1]),
            GetParam().maps);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, XmlSerializerMapSequenceTest,
    ::testing::Values(
        MapSequenceCase{"SetterBeforeTheFirstRead",
                        [](std::unique_ptr<XmlSerializer>*, const NodePtr& e, const NodePtr&) {
                          // One setter changes a value and one adds a name. The map shows neither,
                          // while getAttributeValue() gives the changed value.
                          e->setAttributeValue("a", std::string("changed"));
                          e->setAttributeValue("b", std::string("added"));
                          return render(e) + " " + textOf(e->getAttributeValue("a"));
                        },
                        "e[a=1,z=26] changed"},
        MapSequenceCase{"CopyOfAnUnreadNodeThenSetterOnTheCopy",
                        [](std::unique_ptr<XmlSerializer>*, const NodePtr& e, const NodePtr&) {
                          // The copy is made before either map is read, so a setter on it could
                          // reach the original if the two shared their attributes unguarded.
                          XmlNode copy(asXmlNode(e));
                          copy.setAttributeValue("b", std::string("added"));
                          return render(e) + " " + render(copy);
                        },
                        "e[a=1,z=26] e[a=1,z=26]"},
        MapSequenceCase{"CopyOfAnUnreadNodeThenSetterOnTheOriginal",
                        [](std::unique_ptr<XmlSerializer>*, const NodePtr& e, const NodePtr&) {
                          XmlNode copy(asXmlNode(e));
                          e->setAttributeValue("b", std::string("added"));
                          return render(copy) + " " + render(e);
                        },
                        "e[a=1,z=26] e[a=1,z=26]"},
        MapSequenceCase{"AssignmentBetweenUnreadNodesThenSetter",
                        [](std::unique_ptr<XmlSerializer>*, const NodePtr& e, const NodePtr& f) {
                          // Assignment carries the name over too, so e renders as f afterwards;
                          // the added c shows in neither map.
                          asXmlNode(e) = asXmlNode(f);
                          e->setAttributeValue("c", std::string("added"));
                          return render(e) + " " + render(f);
                        },
                        "f[b=2,y=25] f[b=2,y=25]"},
        MapSequenceCase{"AssignmentOntoAReadNodeKeepsItsMap",
                        [](std::unique_ptr<XmlSerializer>*, const NodePtr& e, const NodePtr& f) {
                          // This read builds e's map before the assignment. The equal address
                          // afterwards shows that the contents were replaced in place, so a
                          // reference taken earlier still refers to e's map.
                          const INode::AttributeMap& held = e->getAttributes();
                          asXmlNode(e) = asXmlNode(f);
                          e->setAttributeValue("c", std::string("added"));
                          const bool kept = &e->getAttributes() == &held;
                          return render(e) + (kept ? " kept " : " moved ") + render(f);
                        },
                        "f[b=2,y=25] kept f[b=2,y=25]"},
        MapSequenceCase{
            "SlotReadsTheMapThenSets",
            [](std::unique_ptr<XmlSerializer>* serializer, const NodePtr&, const NodePtr&) {
              std::string seen;
              (*serializer)->connectNodeParsed([&seen](const NodePtr& node) {
                // Nodes are notified before their children are attached, so the root renders here
                // as a bare r.
                seen += render(*node) + " ";
                node->setAttributeValue("late", std::string("v"));
              });
              EXPECT_TRUE((*serializer)->parseData(kMapText, true));
              return seen + render((*serializer)->getDocumentNode());
            },
            "r e[a=1,z=26] f[b=2,y=25] r(e[a=1,z=26],f[b=2,y=25])"},
        MapSequenceCase{
            "ReadAfterResetAndAnotherLoad",
            [](std::unique_ptr<XmlSerializer>* serializer, const NodePtr& e, const NodePtr& f) {
              (*serializer)->reset();
              // The new document has an e with another value for a, so an old node reading from it
              // would show a=other instead of a=1.
              EXPECT_TRUE((*serializer)->parseData("<e a='other'/>", false));
              return render(e) + " " + render(f);
            },
            "e[a=1,z=26] f[b=2,y=25]"},
        MapSequenceCase{
            "ReadAfterTheSerializerIsDestroyed",
            [](std::unique_ptr<XmlSerializer>* serializer, const NodePtr& e, const NodePtr& f) {
              // This resets the owning pointer and so destroys the serializer, unlike the row
              // above, which calls the serializer's own reset().
              serializer->reset();
              return render(f) + " " + render(e);
            },
            "f[b=2,y=25] e[a=1,z=26]"}),
    [](const ::testing::TestParamInfo<MapSequenceCase>& row) { return row.param.name; });

}  // namespace
