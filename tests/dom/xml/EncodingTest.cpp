// How the serializer reads a text's encoding: UTF-16 and UTF-32 transcoded to UTF-8, texts
// that declare no encoding read as UTF-8 when they are UTF-8, and everything else as bytes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include <tolv/data/dom/xml/XmlSerializer.h>

#include "FailingAllocations.h"
#include "LoadBothWays.h"
#include "TestHelpers.h"

namespace {

using tolv::data::dom::NodePtr;
using tolv::data::dom::test::loadBothWays;
using tolv::data::dom::test::repeat;
using tolv::data::dom::test::ScratchDir;
using tolv::data::dom::test::textOf;
using tolv::data::dom::xml::getText;
using tolv::data::dom::xml::LoadStatus;
using tolv::data::dom::xml::XmlNode;
using tolv::data::dom::xml::XmlSerializer;

struct Form {
  int width;  // bytes of a code unit: 2 or 4
  bool bigEndian;
  bool byteOrderMark;
};

void appendUnit(char32_t unit, const Form& form, std::string* out) {
  for (int i = 0; i < form.width; ++i) {
    const int shift = 8 * (form.bigEndian ? form.width - 1 - i : i);
    out->push_back(static_cast<char>((unit >> shift) & 0xFF));
  }
}

// The code points of a valid UTF-8 text.
std::u32string decodeUtf8(const std::string& utf8) {
  std::u32string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < static_cast<std::size_t>(length); ++k) {
      c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    }
    out.push_back(c);
    i += static_cast<std::size_t>(length);
  }
  return out;
}

// Code units written as they are, surrogates and values past Unicode included.
std::string units(const std::u32string& values, const Form& form) {
  std::string out;
  if (form.byteOrderMark) appendUnit(0xFEFF, form, &out);
  for (const char32_t c : values) {
    if (form.width == 2 && c >= 0x10000 && c <= 0x10FFFF) {
      appendUnit(0xD800 + ((c - 0x10000) >> 10), form, &out);
      appendUnit(0xDC00 + ((c - 0x10000) & 0x3FF), form, &out);
    } else {
      appendUnit(c, form, &out);
    }
  }
  return out;
}

std::string encode(const std::string& utf8, const Form& form) {
  return units(decodeUtf8(utf8), form);
}

// Names, attributes, text and where each element starts, as in "a@1:1[x=1]'t'(b@1:4)".
std::string dump(const NodePtr& node) {
  const auto* element = dynamic_cast<const XmlNode*>(node.get());
  std::string out = node->getName() + "@" + std::to_string(element->getLine()) + ":" +
                    std::to_string(element->getColumn());
  for (const auto& entry : node->getAttributes()) {
    out += "[" + entry.first + "=" + textOf(entry.second) + "]";
  }
  if (!getText(node).empty()) out += "'" + getText(node) + "'";
  if (!node->getNodes().empty()) {
    out += "(";
    for (const NodePtr& child : node->getNodes()) out += dump(child);
    out += ")";
  }
  return out;
}

// A document with CR LF line ends, a tab, names and values beyond ASCII, a character outside
// the Basic Multilingual Plane (a surrogate pair in UTF-16) and character references beyond
// U+00FF. It declares its own encoding where ENCODING stands.
std::string document(const std::string& encoding) {
  return "<?xml version=\"1.0\" encoding=\"" + encoding +
         "\"?>\r\n"
         "<k\xC3\xB6rper id='\xF0\x9F\x98\x80' ref=\"&#x20AC;&#x13C;\">\r\n"
         "\t<\xE6\x97\xA5 a=\"x\xC3\xA9\"/>text \xE2\x82\xAC &#x100;<b/>\n"
         "</k\xC3\xB6rper>\r\n";
}

const std::string kDocumentTree =
    "k\xC3\xB6rper@2:1[id=\xF0\x9F\x98\x80][ref=\xE2\x82\xAC\xC4\xBC]'text \xE2\x82\xAC "
    "\xC4\x80'(\xE6\x97\xA5@3:2[a=x\xC3\xA9]b@3:27)";

struct WideCase {
  const char* name;
  Form form;
  // A document without a declaration, in UTF-8; empty for document() and kDocumentTree.
  std::string utf8 = {};
  friend void PrintTo(const WideCase& c, std::ostream* out) { *out << c.name; }
};

class WideEncodingTest : public ::testing::TestWithParam<WideCase> {};

std::string loadedTree(const std::string& bytes) {
  std::string tree;
  loadBothWays(bytes, [&tree](const XmlSerializer& serializer, bool loaded) {
    ASSERT_TRUE(loaded) << serializer.getLoadReport().description;
    EXPECT_EQ(static_cast<int>(serializer.getLoadReport().status),
              static_cast<int>(LoadStatus::kLoaded));
    tree = dump(serializer.getDocumentNode());
  });
  return tree;
}

// The same document in UTF-8 and in the wide form gives the same tree, text and places, whatever
// encoding the wide form's declaration names.
TEST_P(WideEncodingTest, LoadsAsTheSameDocumentInUtf8) {
  const WideCase& c = GetParam();
  if (c.utf8.empty()) {
    EXPECT_EQ(loadedTree(document("UTF-8")), kDocumentTree);
    EXPECT_EQ(loadedTree(encode(document(c.form.width == 2 ? "UTF-16" : "UTF-32"), c.form)),
              kDocumentTree);
  } else {
    EXPECT_EQ(loadedTree(encode(c.utf8, c.form)), loadedTree(c.utf8));
  }
}

// Texts whose first characters differ from "<?": white space with CR LF before the root, and
// roots whose names start with U+4E00 and U+0100 (a zero low byte), U+4E2D (both bytes set).
const std::string kLeadingSpace = " \t\r\n<r a='1'>\r\n <c/>\xC3\xA9</r>\r\n";
const std::string kRootU4E00 = "<\xE4\xB8\x80 a='1'><c/></\xE4\xB8\x80>";
const std::string kRootU0100 = "<\xC4\x80><c/></\xC4\x80>";
const std::string kRootU4E2D = "<\xE4\xB8\xAD>\n<c/></\xE4\xB8\xAD>";

INSTANTIATE_TEST_SUITE_P(
    Forms, WideEncodingTest,
    ::testing::Values(WideCase{"Utf16LittleEndianWithMark", {2, false, true}},
                      WideCase{"Utf16LittleEndian", {2, false, false}},
                      WideCase{"Utf16BigEndianWithMark", {2, true, true}},
                      WideCase{"Utf16BigEndian", {2, true, false}},
                      WideCase{"Utf32LittleEndianWithMark", {4, false, true}},
                      WideCase{"Utf32LittleEndian", {4, false, false}},
                      WideCase{"Utf32BigEndianWithMark", {4, true, true}},
                      WideCase{"Utf32BigEndian", {4, true, false}},
                      WideCase{"Utf16LeLeadingSpace", {2, false, false}, kLeadingSpace},
                      WideCase{"Utf16BeLeadingSpace", {2, true, false}, kLeadingSpace},
                      WideCase{"Utf32LeLeadingSpace", {4, false, false}, kLeadingSpace},
                      WideCase{"Utf32BeLeadingSpace", {4, true, false}, kLeadingSpace},
                      WideCase{"Utf16LeRootU4E00", {2, false, false}, kRootU4E00},
                      WideCase{"Utf16BeRootU4E00", {2, true, false}, kRootU4E00},
                      WideCase{"Utf32LeRootU4E00", {4, false, false}, kRootU4E00},
                      WideCase{"Utf32BeRootU4E00", {4, true, false}, kRootU4E00},
                      WideCase{"Utf16LeRootU0100", {2, false, false}, kRootU0100},
                      WideCase{"Utf16BeRootU0100", {2, true, false}, kRootU0100},
                      WideCase{"Utf32LeRootU0100", {4, false, false}, kRootU0100},
                      WideCase{"Utf32BeRootU0100", {4, true, false}, kRootU0100},
                      WideCase{"Utf16LeRootU4E2D", {2, false, false}, kRootU4E2D},
                      WideCase{"Utf16BeRootU4E2D", {2, true, false}, kRootU4E2D}),
    [](const auto& row) { return std::string(row.param.name); });

// A real file that starts with a line end and a comment, in the four forms without a mark.
TEST(WideEncodingTextTest, SystemFileLoadsInEveryFormWithoutAMark) {
  const std::string file = "/usr/share/glib-2.0/schemas/org.gnome.desktop.enums.xml";
  std::ifstream in(file, std::ios::binary);
  if (!in) GTEST_SKIP() << file << " is not installed";
  const std::string utf8((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string tree = loadedTree(utf8);
  for (const Form& form :
       {Form{2, false, false}, Form{2, true, false}, Form{4, false, false}, Form{4, true, false}}) {
    SCOPED_TRACE(std::to_string(form.width) + (form.bigEndian ? " BE" : " LE"));
    EXPECT_EQ(loadedTree(encode(utf8, form)), tree);
  }
}

constexpr Form kUtf16Le{2, false, false};
constexpr Form kUtf16Be{2, true, false};
constexpr Form kUtf32Le{4, false, false};
constexpr Form kUtf32Be{4, true, false};

// A wide text ends at its first NUL character, as an 8-bit one at its first NUL byte: what
// follows, broken as it is, is no part of it.
TEST(WideEncodingTextTest, EndsAtItsFirstNulCharacter) {
  const std::string bytes =
      units(decodeUtf8("<a/>") + U'\0' + U"<b>" + char32_t{0xD800}, kUtf16Le) + "x";
  loadBothWays(bytes, [](const XmlSerializer& serializer, bool loaded) {
    ASSERT_TRUE(loaded);
    EXPECT_EQ(dump(serializer.getDocumentNode()), "a@1:1");
    EXPECT_EQ(static_cast<int>(serializer.getLoadReport().status),
              static_cast<int>(LoadStatus::kLoaded));
  });
}

// A file is read in pieces up to the one that holds its first NUL character. Zero bytes
// that are no NUL character stop nothing: U+0100 next to a space makes a run of them across
// two units, within the first piece of a text that goes on past it. A sparse file of 64 GiB
// behind the text loads as the text alone, reading no more than it did: a buffer of 1 GiB is
// never asked for.
TEST(WideEncodingTextTest, FileIsReadUpToItsFirstNulCharacter) {
  for (const Form& form : {kUtf16Le, Form{4, true, true}}) {
    SCOPED_TRACE(form.width);
    const std::size_t firstPiece = std::size_t{16} << 20;
    const std::string text = "<r> \xC4\x80 " +
                             std::string(firstPiece / static_cast<std::size_t>(form.width), 'x') +
                             "<e/></r>";
    const ScratchDir dir;
    const std::string path = dir.write("large.xml", encode(text, form));
    XmlSerializer serializer;
    ASSERT_TRUE(serializer.parse(path, false)) << serializer.getLoadReport().description;
    EXPECT_TRUE(serializer.getDocumentNode()->getNodeByName("e"));
    const std::string shortFile = dir.write("short.xml", encode("<r>\n<e/></r>", form));
    ASSERT_TRUE(serializer.parse(shortFile, false));
    const std::string whole = dump(serializer.getDocumentNode());
    const auto report = serializer.getLoadReport();
    ASSERT_EQ(truncate(shortFile.c_str(), off_t{64} << 30), 0);
    const FailingAllocations noLargeBuffer(std::size_t{1} << 30);
    ASSERT_TRUE(serializer.parse(shortFile, false)) << serializer.getLoadReport().description;
    EXPECT_EQ(dump(serializer.getDocumentNode()), whole);
    const auto& sparse = serializer.getLoadReport();
    EXPECT_EQ(static_cast<int>(sparse.status), static_cast<int>(report.status));
    EXPECT_EQ(sparse.description, report.description);
    EXPECT_EQ(sparse.line, report.line);
    EXPECT_EQ(sparse.column, report.column);
    EXPECT_EQ(noLargeBuffer.failures(), 0);
  }
}

// A mark-less UTF-16 text whose second character has both bytes set is UTF-16 where it is of
// whole units up to its first NUL character: nothing after that character counts, not even
// the parity of the length, so a sparse file with that start is read no further than a
// piece, as one with a mark is.
TEST(WideEncodingTextTest, NothingAfterTheFirstNulCharacterTellsTheEncoding) {
  const std::string head = encode("<\xE4\xB8\xAD/>", kUtf16Le) + std::string(2, '\0');
  for (const std::size_t oddByte : {std::size_t{0}, std::size_t{1}}) {
    SCOPED_TRACE(oddByte);
    const std::string bytes = head + std::string((std::size_t{16} << 20) + oddByte, 'x');
    loadBothWays(bytes, [](const XmlSerializer& serializer, bool loaded) {
      EXPECT_TRUE(loaded) << serializer.getLoadReport().description;
    });
  }
  const ScratchDir dir;
  const std::string path = dir.write("sparse.xml", std::string("<\0ab", 4));
  for (const off_t length : {off_t{64} << 30, (off_t{64} << 30) + 1}) {
    SCOPED_TRACE(length);
    ASSERT_EQ(truncate(path.c_str(), length), 0);
    const FailingAllocations noLargeBuffer(std::size_t{1} << 30);
    XmlSerializer serializer;
    EXPECT_FALSE(serializer.parse(path, false));
    EXPECT_EQ(serializer.getLoadReport().description,
              "Failed to read Element name: the text ends inside the start tag of <\xE6\x89\xA1>")
        << serializer.getLoadReport().description;
  }
}

struct RefusedCase {
  const char* name;
  std::string bytes;
  LoadStatus status;
  std::string description;
  int line;
  int column;
  friend void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }
};

class WideEncodingRefusedTest : public ::testing::TestWithParam<RefusedCase> {};

// Places count the characters of the document: an e with an acute accent is one column.
TEST_P(WideEncodingRefusedTest, GivesWhatIsWrongAndWhere) {
  const RefusedCase& c = GetParam();
  loadBothWays(c.bytes, [&c](const XmlSerializer& serializer, bool loaded) {
    EXPECT_FALSE(loaded);
    EXPECT_FALSE(serializer.getDocumentNode());
    const auto& report = serializer.getLoadReport();
    EXPECT_EQ(static_cast<int>(report.status), static_cast<int>(c.status));
    EXPECT_EQ(report.description, c.description);
    EXPECT_EQ(report.line, c.line);
    EXPECT_EQ(report.column, c.column);
  });
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WideEncodingRefusedTest,
    ::testing::Values(
        RefusedCase{"Utf16OddLength", encode("<a>\r\n</a>", kUtf16Le) + "<",
                    LoadStatus::kUnsupportedEncoding, "not valid UTF-16LE: an odd number of bytes",
                    2, 5},
        RefusedCase{
            "Utf16HighSurrogateAtTheEnd", units(decodeUtf8("<a>\n  ") + char32_t{0xD83D}, kUtf16Be),
            LoadStatus::kUnsupportedEncoding, "not valid UTF-16BE: a lone surrogate, U+D83D", 2, 3},
        RefusedCase{"Utf16HighSurrogateWithoutLow",
                    units(decodeUtf8("<a>\xC3\xA9") + char32_t{0xD800} + U"b</a>", kUtf16Le),
                    LoadStatus::kUnsupportedEncoding,
                    "not valid UTF-16LE: a lone surrogate, U+D800", 1, 5},
        RefusedCase{"Utf16LowSurrogateAlone",
                    units(decodeUtf8("<a>") + char32_t{0xDC00} + U"</a>", {2, false, true}),
                    LoadStatus::kUnsupportedEncoding,
                    "not valid UTF-16LE: a lone surrogate, U+DC00", 1, 4},
        RefusedCase{"Utf32PastUnicode", units(decodeUtf8("<a>") + char32_t{0x110000}, kUtf32Le),
                    LoadStatus::kUnsupportedEncoding,
                    "not valid UTF-32LE: 0x110000, past the last code point U+10FFFF", 1, 4},
        RefusedCase{"Utf32FarPastUnicode",
                    units(decodeUtf8("<a>\n\t") + char32_t{0xFFFFFFFF}, kUtf32Be),
                    LoadStatus::kUnsupportedEncoding,
                    "not valid UTF-32BE: 0xFFFFFFFF, past the last code point U+10FFFF", 2, 2},
        RefusedCase{"Utf32Surrogate", units(decodeUtf8("<a>") + char32_t{0xD800}, kUtf32Be),
                    LoadStatus::kUnsupportedEncoding,
                    "not valid UTF-32BE: the surrogate U+D800, which is no character", 1, 4},
        RefusedCase{"Utf32CutLength", encode("<a/>", kUtf32Le) + std::string("<\0", 2),
                    LoadStatus::kUnsupportedEncoding,
                    "not valid UTF-32LE: a length that is not a multiple of four bytes", 1, 5},
        // The limits count the document's elements, and their places its characters.
        RefusedCase{"Utf16TooDeep",
                    encode("<r>\n" + repeat("<\xC3\xA9>", XmlSerializer::kMaxDepth), kUtf16Le),
                    LoadStatus::kTooDeep,
                    "nested deeper than " + std::to_string(XmlSerializer::kMaxDepth) + " levels", 2,
                    1 + 3 * (XmlSerializer::kMaxDepth - 1)}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
