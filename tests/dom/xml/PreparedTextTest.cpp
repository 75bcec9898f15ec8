#include "PreparedText.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <utility>

namespace {

using tolv::data::dom::xml::PreparedText;

TEST(PreparedTextTest, CopyEndsAtTheFirstNulAndIsPadded) {
  PreparedText text;
  text.assign("<a/>\0<b/>", 9);
  EXPECT_EQ(text.size(), 4u);
  for (std::size_t i = 4; i < 4 + PreparedText::kPadding; ++i) EXPECT_EQ(text.text()[i], '\0');
}

TEST(PreparedTextTest, LineEndsNormalizeLikeTinyXmlFileLoading) {
  // Sized, so that the bytes after the NUL reach the buffer too.
  const std::string raw("a\r\nb\rc\n\r\r\nd\0e\r", 14);
  PreparedText text;
  char* buffer = text.prepareBuffer(raw.size());
  raw.copy(buffer, raw.size());
  text.normalizeLineEnds();
  EXPECT_EQ(std::string(text.text()), "a\nb\nc\n\n\nd");
  EXPECT_EQ(text.size(), 9u);
}

TEST(PreparedTextTest, NormalizedFileTextEndsInNulsAfterItsFirstNul) {
  for (const std::string& raw : {std::string("<a/>\0<b/>", 9), std::string("\r<a/>\0\r<b/>", 11)}) {
    PreparedText text;
    raw.copy(text.prepareBuffer(raw.size()), raw.size());
    text.normalizeLineEnds();
    for (std::size_t i = text.size(); i < raw.size() + PreparedText::kPadding; ++i) {
      EXPECT_EQ(text.text()[i], '\0') << i;
    }
  }
}

TEST(PreparedTextTest, GrownBufferKeepsWhatWasWritten) {
  PreparedText text;
  std::string("<a>", 3).copy(text.prepareBuffer(3), 3);
  char* grown = text.growBuffer(7);
  std::string("</a>", 4).copy(grown + 3, 4);
  text.normalizeLineEnds();
  EXPECT_EQ(std::string(text.text()), "<a></a>");
  for (std::size_t i = 7; i < 7 + PreparedText::kPadding; ++i) EXPECT_EQ(text.text()[i], '\0');
}

// Short texts are kept inside the object, longer ones on the heap: a text keeps its bytes and
// its padding whichever side of that line it starts and ends on, also when it is prepared
// again after a longer one.
TEST(PreparedTextTest, TextsKeepTheirBytesAcrossEverySize) {
  const std::pair<std::size_t, std::size_t> kGrowths[] = {
      {3, 7}, {1000, 1008}, {1008, 1009}, {3, 5000}, {2000, 3000}};
  PreparedText text;
  for (const auto& [first, grownSize] : kGrowths) {
    std::string expected(grownSize, 'x');
    for (std::size_t i = 0; i < grownSize; ++i) expected[i] = static_cast<char>('a' + i % 26);
    expected.copy(text.prepareBuffer(first), first);
    char* const grown = text.growBuffer(grownSize);
    expected.copy(grown + first, grownSize - first, first);
    text.normalizeLineEnds();
    EXPECT_EQ(std::string(text.text()), expected) << first << " to " << grownSize;
    for (std::size_t i = grownSize; i < grownSize + PreparedText::kPadding; ++i) {
      EXPECT_EQ(text.text()[i], '\0') << first << " to " << grownSize << " at " << i;
    }
  }
  text.assign("<a/>", 4);
  EXPECT_EQ(std::string(text.text()), "<a/>");
  text.release();
  EXPECT_EQ(text.text(), nullptr);
  EXPECT_EQ(text.size(), 0u);
}

}  // namespace
