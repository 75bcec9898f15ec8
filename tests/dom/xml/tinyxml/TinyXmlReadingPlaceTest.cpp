#include "tinyxml/TinyXmlReading.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cctype>
#include <string>
#include <vector>

#include "MeasuredText.h"

namespace {

using tolv::data::dom::xml::TinyXmlReading;
using tolv::data::dom::xml::WalkVerdict;
using tolv::data::dom::xml::test::Measured;

void collectPlaces(const TiXmlNode* node, std::vector<std::string>* places) {
  for (const TiXmlElement* e = node->FirstChildElement(); e != nullptr;
       e = e->NextSiblingElement()) {
    places->push_back(std::to_string(e->Row()) + ":" + std::to_string(e->Column()));
    collectPlaces(e, places);
  }
}

// The place of every element's '<' (each '<' before a letter here), against where TinyXML with
// a tab size of 1 says the element starts.
TEST(TinyXmlReadingPlaceTest, PlacesAgreeWithTinyXmlsRowAndColumn) {
  const std::string texts[] = {
      "<a>\n\t<b/>\r\n  <c>\r<d/>\n\r<e/></c></a>",
      // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one text over two lines
      "<?xml version='1.0' encoding='UTF-8'?>\n<a>\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80<b/>"
      "\xEF\xBB\xBF\xEF\xBF\xBE<c/>\xEF\xBC\xA1<d/></a>",
      "\xEF\xBB\xBF<a>\xC3\xA9<b/></a>",
      "<a>\xC3\xA9\xE2\x82\xAC<b/></a>",
      "<?xml version='1.0' encoding='ISO-8859-1'?>\n<a>\xC3\xA9<b/></a>",
      "<!-- \xC3\xA9 --><?xml version='1.0'?><a>\xC3\xA9<b/></a>",
      // Runs of plain ASCII longer than a 16-byte block, ending at every kind of stop.
      "<a>" + std::string(40, 'x') + "\r\n" + std::string(20, 'y') + "<b/>\xC3\xA9" +
          std::string(33, 'z') + "\n\r<c/>" + std::string(17, 'w') + "\xEF\xBB\xBF" +
          std::string(30, 'v') + "<d/>" + std::string(15, 'u') + "\r<e/></a>",
      "<?xml version='1.0' encoding='ISO-8859-1'?>\n<a>" + std::string(31, 'x') + "\xE9\xE9\xE9" +
          std::string(16, 'y') + "<b/>\xEF\xBB\xBF" + std::string(18, 'z') + "<c/></a>",
  };
  for (const std::string& xml : texts) {
    SCOPED_TRACE(xml);
    const Measured measured(xml);
    ASSERT_EQ(measured.verdict, WalkVerdict::kReady);
    std::vector<std::string> ours;
    for (std::size_t i = 0; i + 1 < xml.size(); ++i) {
      if (xml[i] != '<' || !std::isalpha(static_cast<unsigned char>(xml[i + 1]))) continue;
      const TinyXmlReading::Place place = measured.reading.placeOf(i);
      ours.push_back(std::to_string(place.line) + ":" + std::to_string(place.column));
    }
    TiXmlDocument document;
    document.SetTabSize(1);
    document.Parse(measured.text.text(), nullptr, measured.encoding());
    ASSERT_FALSE(document.Error()) << document.ErrorDesc();
    std::vector<std::string> tinyXml;
    collectPlaces(&document, &tinyXml);
    EXPECT_EQ(ours, tinyXml);
  }
}

// TinyXML's counts pass an int only on texts over 2 GiB; the same count, with a small limit.
TEST(TinyXmlReadingPlaceTest, CountsStayWithinALimit) {
  const std::string utf8 = "<?xml version='1.0' encoding='UTF-8'?><a>\xC3\xA9\xC3\xA9\xC3\xA9</a>";
  const struct {
    std::string xml;
    std::size_t limit;
    bool within;
  } cases[] = {
      {"<a>\n\n\n</a>", 10, true},  // not longer than the limit: not counted
      {"<a>\n\n\n</a>", 4, true},   // three line breaks, four columns on the widest line
      {"<a>\n\n\n</a>", 3, false},    {"<a\n\n\n/>", 3, true},
      {"<a\n\n\n\n/>", 3, false},     {"<a\r\n\r\n\r\n/>", 3, true},  // CR LF is one line break
      {"<a\r\n\r\n\r\n/>", 2, false}, {"<a\n\r\n\r/>", 2, true},      // and so is LF CR
      {"<a>\t\t\t</a>", 9, false},    // a tab is one column: ten on the line
      {utf8, utf8.size() - 3, true},  // each two-byte sequence is one column
      {utf8, utf8.size() - 4, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.xml + " limit " + std::to_string(c.limit));
    const Measured measured(c.xml);
    ASSERT_EQ(measured.verdict, WalkVerdict::kReady);
    EXPECT_EQ(measured.reading.countsWithin(c.limit), c.within);
  }
}

}  // namespace
