#include <tolv/data/dom/xml/XmlSerializer.h>

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "FailingAllocations.h"
#include "TestHelpers.h"

namespace {

using tolv::data::dom::NodePtr;
using tolv::data::dom::test::countElements;
using tolv::data::dom::xml::XmlSerializer;

// The shape of /etc/fonts/fonts.conf: the folders and includes are element text.
TEST(XmlSerializerTextTest, FontConfigEntriesAreElementText) {
  XmlSerializer serializer;
  ASSERT_TRUE(serializer.parseData(
      "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
      "<fontconfig>\n  <dir>/usr/share/fonts</dir>\n  <dir prefix=\"xdg\">fonts</dir>\n"
      "  <!-- the user's own -->\n  <include ignore_missing=\"yes\">conf.d</include>\n"
      "</fontconfig>\n",
      false));
  std::vector<std::string> entries;
  for (const NodePtr& node : serializer.getDocumentNode()->getNodes()) {
    entries.push_back(node->getName() + "=" + tolv::data::dom::xml::getText(node));
  }
  serializer.reset();
  EXPECT_EQ(entries,
            (std::vector<std::string>{"dir=/usr/share/fonts", "dir=fonts", "include=conf.d"}));
  EXPECT_EQ(tolv::data::dom::xml::getText(NodePtr()), "");
}

// A text handed over with std::move is parsed in its own buffer: while every allocation the
// size of the text fails, it loads as the same text copied would, and the copy cannot load.
// No other allocation of that size is made: a thousand elements each hold a value of 1 KiB.
TEST(XmlSerializerTextTest, TextTakenOverIsNotCopied) {
  std::string text = "<r>";
  for (int i = 0; i < 1000; ++i) text += "<e v='" + std::string(1024, 'v') + "'/>";
  text += "</r>";
  for (const std::string& tail :
       {std::string(), std::string(1, '\0') + std::string(1 << 20, 'x')}) {
    SCOPED_TRACE(tail.size());
    const std::string whole = text + tail;
    XmlSerializer copied;
    ASSERT_TRUE(copied.parseData(whole, false));
    std::string handed = whole;
    handed.reserve(whole.size() + 16);
    XmlSerializer taken;
    int failures = 0;
    {
      const FailingAllocations noCopy(text.size());
      EXPECT_THROW(copied.parseData(whole, false), std::bad_alloc);
      failures = noCopy.failures();
      EXPECT_TRUE(taken.parseData(std::move(handed), false)) << taken.getLoadReport().description;
      EXPECT_EQ(noCopy.failures(), failures);
    }
    EXPECT_EQ(failures, 1);
    EXPECT_TRUE(handed.empty());  // NOLINT(bugprone-use-after-move): the call leaves it so
    EXPECT_EQ(countElements(taken.getDocumentNode()), 1001);
  }
}

}  // namespace
