// Elements of a text that keeps XML's rules are placed from their start tags, not by
// TinyXML's count. Each row is placed from its tags, which must succeed and give the places
// that TinyXML's count gives, and loaded through the library, whose places the differential
// check holds against TinyXML's own count, in UTF-8 and in UTF-16, from memory and from a
// file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <ostream>
#include <string>

#include <tinyxml.h>

#include <tolv/data/dom/xml/XmlSerializer.h>

#include "DifferentialCheck.h"
#include "ElementPlaces.h"
#include "EntityExpansion.h"
#include "ExpandedPlaces.h"
#include "InternalSubset.h"
#include "PreparedText.h"
#include "tinyxml/TinyXmlReading.h"
#include "wellformed/WellFormedCheck.h"

namespace tolv {
namespace data {
namespace dom {
namespace xml {
namespace {

struct PlacedText {
  const char* name;
  std::string text;
};

// Every '<' that a scan for start tags must not take for one, and the bytes whose columns
// TinyXML counts in its own way.
const PlacedText kTexts[] = {
    {"CommentsAroundAndInside", "<!-- <x> --><r><!-- <a> </a> --><b/></r><!-- <c/> -->"},
    {"CdataHoldingTags", "<r><![CDATA[<a> ]] <b/> ]]><c/><![CDATA[]]><d/></r>"},
    // TinyXML ends an instruction at its first '>'.
    {"InstructionsHoldingOpenings", "<?p <a?><r><?q <b ?><c/></r><?z <d?>"},
    {"ValuesHoldingCloseAndQuotes", "<r a='>' b=\"'>'\"><s c='\"' d=\"/>\"/></r>"},
    {"EndTagsWithSpace", "<r><a></a ><b></b\n></r >"},
    {"TabsAndLineEnds", "<r>\t<a/>\r\n\t\t<b/>\r<c/>\n\r<d/>\n\n  <e\n   f='1'/></r>"},
    {"Utf8TextAndNames",
     "<r>\xC3\xA9\xE2\x82\xAC<\xC3\xA9l\xC3\xA9ment/>\n\xF0\x9F\x98\x80 <b/></r>"},
    {"ByteOrderMarkAndDeclaration",
     "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r>\n <a/></r>"},
    {"DoctypeWithoutDeclarationsUsed",
     "<!DOCTYPE r [\n<!ELEMENT r ANY>\n<!-- <a> -->\n<?p <b>?>\n]>\n<r><a/>\n<b/></r>"},
    {"SuppliedAttributes",
     "<!DOCTYPE r [<!ATTLIST a d CDATA 'supplied'>]>\n<r><a/>\n  <a/><b><a/></b></r>"},
    {"ElementsFromAnEntity", "<!DOCTYPE r [<!ENTITY e '<a/><b>x</b>'>]>\n<r>&e;\n<c/>&e;<d/></r>"},
    {"ManyNested", "<r>" + std::string(500, 'x') + "<a><b><c/></b><b/></a>\n<a/></r>"},
};

void PrintTo(const PlacedText& row, std::ostream* out) { *out << row.name; }

class ElementPlacesTest : public ::testing::TestWithParam<PlacedText> {};

std::string utf16(const std::string& ascii) {
  std::string out = "\xFF\xFE";
  for (const char c : ascii) out += std::string{c, '\0'};
  return out;
}

// The text as TinyXML reads it: as written, or a copy with the internal subset's declarations
// applied, whose places map back to the text as written.
struct TextToRead {
  PreparedText written;
  PreparedText copy;
  ExpandedPlaces places;
  bool expanded = false;

  explicit TextToRead(const std::string& text) {
    written.assign(text.data(), text.size());
    InternalSubset subset;
    std::string expansion;
    if (subset.read(written.text(), written.size()) && subset.declaresAnything() &&
        EntityExpansion(written.text(), written.size(), subset).expand(&expansion, &places) ==
            EntityExpansion::Outcome::kExpanded) {
      copy.assign(expansion.data(), expansion.size());
      expanded = true;
    }
  }
  PreparedText* toRead() { return expanded ? &copy : &written; }
};

void parse(const TinyXmlReading& reading, int tabSize, TiXmlDocument* document) {
  document->SetTabSize(tabSize);
  document->Parse(reading.text().text(), nullptr,
                  reading.readsUtf8() ? TIXML_ENCODING_UTF8 : TIXML_DEFAULT_ENCODING);
}

TEST_P(ElementPlacesTest, TagsGiveTheCountedPlaces) {
  TextToRead text(GetParam().text);
  const WellFormedFault fault = checkWellFormed(text.written);
  ASSERT_TRUE(fault.wellFormed()) << fault.description;
  TinyXmlReading reading(text.toRead());
  ASSERT_EQ(reading.measure(XmlSerializer::kMaxDepth, XmlSerializer::kMaxAttributes),
            WalkVerdict::kReady);
  const std::size_t utf8From = reading.utf8From();
  TiXmlDocument tagged;
  parse(reading, 0, &tagged);
  TiXmlDocument counted;
  parse(reading, 1, &counted);
  if (text.expanded) {
    ASSERT_TRUE(text.places.placeElementsFromTags(tagged, text.copy.text(), text.copy.size(),
                                                  text.places.copyOffset(fault.rootOffset),
                                                  text.written.text(), utf8From));
    text.places.placeElements(counted, text.copy.text(), text.written.text(), utf8From);
  } else {
    ASSERT_TRUE(placeElementsFromTags(tagged, text.written.text(), text.written.size(),
                                      fault.rootOffset, utf8From));
  }
  int elements = 0;
  TiXmlElement* fromTags = nextElement(&tagged);
  for (TiXmlElement* element = nextElement(&counted); element != nullptr;
       element = nextElement(element), fromTags = nextElement(fromTags), ++elements) {
    ASSERT_NE(fromTags, nullptr);
    EXPECT_EQ(fromTags->Row(), element->Row()) << element->ValueStr();
    EXPECT_EQ(fromTags->Column(), element->Column()) << element->ValueStr();
  }
  EXPECT_EQ(fromTags, nullptr);
  EXPECT_GE(elements, 2);
}

TEST_P(ElementPlacesTest, AreThoseTinyXmlCounts) {
  const std::string& text = GetParam().text;
  bool parsed = false;
  EXPECT_EQ(differential::checkData(text, &parsed), "");
  EXPECT_TRUE(parsed);
  const std::string file = ::testing::TempDir() + "element-places-" + GetParam().name + ".xml";
  EXPECT_EQ(differential::checkFile(file, text), "");
  unlink(file.c_str());
  if (text.find('\x80') == std::string::npos &&
      text.find_first_of("\xC3\xE2\xEF\xF0") == std::string::npos) {
    EXPECT_EQ(differential::checkData(utf16(text)), "");
  }
  XmlSerializer serializer;
  ASSERT_TRUE(serializer.parseData(text, false));
  EXPECT_EQ(serializer.getLoadReport().status, LoadStatus::kLoaded);
}

INSTANTIATE_TEST_SUITE_P(Texts, ElementPlacesTest, ::testing::ValuesIn(kTexts),
                         [](const ::testing::TestParamInfo<PlacedText>& row) {
                           return std::string(row.param.name);
                         });

// A text that keeps XML's rules but that TinyXML refuses is read again with TinyXML's count,
// which its report places.
TEST(ElementPlacesFallbackTest, TinyXmlsRefusalKeepsItsPlace) {
  XmlSerializer serializer;
  EXPECT_FALSE(serializer.parseData("<r>\n  <a :=\"1\"/>\n</r>\n", false));
  const LoadReport& report = serializer.getLoadReport();
  EXPECT_EQ(report.status, LoadStatus::kMalformed);
  EXPECT_EQ(report.line, 2);
  EXPECT_EQ(report.column, 6);
}

}  // namespace
}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv
