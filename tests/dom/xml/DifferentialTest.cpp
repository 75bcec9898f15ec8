// Thousands of generated texts, each read by the library and by TinyXML alone; see
// DifferentialCheck.h for what is compared. The seed and the number of texts can be changed
// through TOLV_DATA_DIFFERENTIAL_SEED and TOLV_DATA_DIFFERENTIAL_TEXTS to hunt further.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include <tolv/data/dom/xml/XmlSerializer.h>

#include "DifferentialCheck.h"

namespace tolv {
namespace data {
namespace dom {
namespace xml {
namespace {

// Well-formed documents with every construct TinyXML reads, and damaged copies of them aimed at
// the places where a reader can lose its step: lead bytes of multi-byte UTF-8 sequences before
// quotes and brackets, character references whose ';' lies behind markup, BOM-like triples,
// declarations that switch the encoding and constructs left open. Some are written in UTF-16
// or UTF-32, a few of those with a unit that is not valid there.
class TextGenerator {
 public:
  explicit TextGenerator(unsigned seed) : random_(seed) {}

  std::string next() {
    std::string text = document();
    if (!chance(30)) {
      const int damages = 1 + below(3);
      for (int i = 0; i < damages && !text.empty(); ++i) damage(&text);
    }
    return chance(10) ? wide(text) : text;
  }

 private:
  int below(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(random_); }
  bool chance(int percent) { return below(100) < percent; }
  template <std::size_t N>
  const char* pick(const char* const (&choices)[N]) {
    return choices[below(static_cast<int>(N))];
  }

  std::string document() {
    std::string out;
    if (chance(20)) out += "\xEF\xBB\xBF";
    if (chance(40)) out += declaration();
    if (chance(30)) out += "<!-- prolog -->\n";
    if (chance(15)) out += doctype();
    if (chance(10)) out += "<?pi data?>";
    out += "\n";
    const int depth = chance(6) ? XmlSerializer::kMaxDepth - 3 + below(7) : 1 + below(6);
    element(&out, 1, depth);
    out += junkAfterRoot();
    return lineEnds(out);
  }

  std::string declaration() {
    static const char* const kEncodings[] = {
        "UTF-8", "utf8", "ISO-8859-1", "", "UtF-8x", "latin1", "&#85;TF-8", "u&#0;", "&#x55;tf8"};
    std::string out = "<?xml version=\"1.0\"";
    if (chance(80)) out += std::string(" encoding=") + quoted(pick(kEncodings));
    if (chance(20)) out += " standalone='yes'";
    return out + "?>\n";
  }

  std::string doctype() {
    static const char* const kSubsets[] = {"", " [ <!ENTITY e \"v>x\"> ]",
                                           " [ <!-- ] > --> <?pi ]>?> <!ELEMENT r ANY> ]",
                                           " SYSTEM 'x>y.dtd'", " [ <!ATTLIST r a CDATA 'd>'> ]"};
    return std::string("<!DOCTYPE r") + pick(kSubsets) + ">\n";
  }

  std::string name() {
    static const char* const kNames[] = {"a",           "b",     "item", "x:y",
                                         "_u",          "n-1",   "a.b",  "A",
                                         "Name",        "alpha", "id",   "\xC3\xA9t\xC3\xA9",
                                         "\xE6\x97\xA5"};
    return pick(kNames);
  }

  std::string quoted(const std::string& value) {
    const char quote = chance(50) ? '"' : '\'';
    return quote + value + quote;
  }

  std::string attributeValue() {
    static const char* const kPieces[] = {"plain",
                                          "&amp;",
                                          "&lt;&gt;",
                                          "&quot;",
                                          "&apos;",
                                          "&#65;",
                                          "&#x42;",
                                          "&#x20AC;",
                                          "&#1114112;",
                                          "&#0;",
                                          "&unknown;",
                                          "\xC3\xA9",
                                          "\xE2\x82\xAC",
                                          " two  spaces ",
                                          "\t",
                                          "a>b",
                                          ";",
                                          "&#x;",
                                          "&#;",
                                          "&",
                                          "\xF0\x9F\x98\x80"};
    std::string value;
    const int pieces = below(4);
    for (int i = 0; i < pieces; ++i) value += pick(kPieces);
    return value;
  }

  std::string attributes() {
    const int count = chance(5) ? 20 + below(20) : below(5);
    std::string out;
    std::vector<std::string> used;
    for (int i = 0; i < count; ++i) {
      std::string attribute = name();
      if (chance(97)) attribute += std::to_string(i);  // else a possible duplicate
      out += chance(80) ? " " : "\n  ";
      out += attribute + (chance(10) ? " = " : "=");
      out += chance(5) ? std::string("bare") : quoted(attributeValue());
    }
    return out;
  }

  std::string text() {
    static const char* const kTexts[] = {"hello",
                                         " ",
                                         "\n",
                                         "&amp;",
                                         "&#x41;",
                                         "\xC3\xA9",
                                         "]]",
                                         "a > b",
                                         "&lt;tag&gt;",
                                         "<!-- comment -->",
                                         "<![CDATA[ <x> & ]]>",
                                         "<?pi x?>",
                                         "<!UNKNOWN x>",
                                         "&#x2603;"};
    return pick(kTexts);
  }

  void element(std::string* out, int level, int depth) {
    const std::string tag = name();
    *out += "<" + tag + attributes();
    if (level >= depth && chance(50)) {
      *out += chance(90) ? "/>" : " />";
      return;
    }
    *out += ">";
    if (level < depth) {
      const bool chain = depth > 10;
      const int children = chain ? 1 : (chance(5) ? 10 + below(10) : below(4));
      for (int i = 0; i < children; ++i) {
        if (chance(40)) *out += text();
        element(out, level + 1, chain ? depth : std::min(depth, level + 1 + below(3)));
      }
    }
    if (chance(40)) *out += text();
    *out += "</" + tag + (chance(10) ? " >" : ">");
  }

  std::string junkAfterRoot() {
    static const char* const kJunk[] = {"",
                                        "",
                                        "junk",
                                        "<!-- after -->",
                                        "<b/><c><d/></c>",
                                        "<?xml encoding='UTF-8'?><e>\xC3<f></f></e>",
                                        "\xEF\xBF\xBE<g/>",
                                        "</stray>"};
    return pick(kJunk);
  }

  std::string lineEnds(const std::string& text) {
    const int style = below(4);
    if (style < 2) return text;
    std::string out;
    for (char c : text) {
      if (c == '\n') {
        out += style == 2 ? "\r\n" : "\r";
      } else {
        out += c;
      }
    }
    return out;
  }

  void damage(std::string* text) {
    static const char* const kInserts[] = {"\xC3",
                                           "\xE2",
                                           "\xEF",
                                           "\xF0",
                                           "\xF4",
                                           "\xF5",
                                           "\xEF\xBB\xBF",
                                           "\xEF\xBF\xBE",
                                           "\xEF\xBF\xC0",
                                           "&#x",
                                           "&#",
                                           "&#x\"<b>x1;",
                                           "&#'<b>1;",
                                           "&#x'/>x9;",
                                           "<",
                                           ">",
                                           "\"",
                                           "'",
                                           "</",
                                           "/>",
                                           "<!--",
                                           "-->",
                                           "<![CDATA[",
                                           "]]>",
                                           "<?xml encoding='ISO-8859-1'?>",
                                           "<?xml?>",
                                           "<!DOCTYPE d [",
                                           "]>",
                                           "<a>",
                                           "<b x='1'>",
                                           "</a>",
                                           "&",
                                           " ",
                                           "\r",
                                           "="};
    const auto position = static_cast<std::size_t>(below(static_cast<int>(text->size()) + 1));
    switch (below(6)) {
      case 0:
        text->resize(position);
        break;
      case 1:
        if (position < text->size()) (*text)[position] = static_cast<char>(below(256));
        break;
      case 2:
        text->erase(position, 1 + static_cast<std::size_t>(below(4)));
        break;
      case 3: {
        // Repeating a stretch nests what it opens once more.
        const std::size_t length = 1 + static_cast<std::size_t>(below(64));
        text->insert(position, text->substr(position, length));
        break;
      }
      default:
        text->insert(position, pick(kInserts));
        break;
    }
  }

  // The characters of a text: a UTF-8 sequence as its code point, any other byte as the
  // character of its value.
  static std::u32string characters(const std::string& text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
      const auto lead = static_cast<unsigned char>(text[i]);
      const std::size_t length = lead >= 0xF0 && lead < 0xF5 ? 4
                                 : lead >= 0xE0              ? 3
                                 : lead >= 0xC2              ? 2
                                                             : 1;
      char32_t c = length == 1 ? lead : lead & (0x7Fu >> length);
      std::size_t k = 1;
      for (; k < length && i + k < text.size() && (text[i + k] & 0xC0) == 0x80; ++k) {
        c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
      }
      if (k < length || lead >= 0xF5 || (lead >= 0x80 && lead < 0xC2)) {
        out.push_back(lead);
        ++i;
      } else {
        out.push_back(c);
        i += length;
      }
    }
    return out;
  }

  std::string wide(const std::string& text) {
    const std::size_t width = chance(50) ? 2 : 4;
    const bool bigEndian = chance(50);
    std::u32string chars = characters(text);
    if (chance(60)) chars.insert(chars.begin(), 0xFEFF);
    if (chance(15)) {
      static const char32_t kBroken[] = {0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0x110000};
      const auto at = static_cast<std::size_t>(below(static_cast<int>(chars.size()) + 1));
      chars.insert(chars.begin() + static_cast<std::ptrdiff_t>(at),
                   kBroken[below(width == 2 ? 4 : 5)]);
    }
    std::string out;
    const auto unit = [&out, width, bigEndian](char32_t value) {
      for (std::size_t i = 0; i < width; ++i) {
        const std::size_t shift = 8 * (bigEndian ? width - 1 - i : i);
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
      }
    };
    for (const char32_t c : chars) {
      if (width == 2 && c >= 0x10000 && c <= 0x10FFFF) {
        unit(0xD800 + ((c - 0x10000) >> 10));
        unit(0xDC00 + ((c - 0x10000) & 0x3FF));
      } else {
        unit(c);
      }
    }
    if (chance(10)) out.push_back('<');
    return out;
  }

  std::mt19937 random_;
};

int fromEnvironment(const char* name, int fallback) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::atoi(value) : fallback;
}

struct GeneratorRun {
  unsigned seed;
  int texts;
};

GeneratorRun configuredRun(unsigned defaultSeed) {
  return GeneratorRun{static_cast<unsigned>(fromEnvironment("TOLV_DATA_DIFFERENTIAL_SEED",
                                                            static_cast<int>(defaultSeed))),
                      fromEnvironment("TOLV_DATA_DIFFERENTIAL_TEXTS", 3000)};
}

// Both results must come up often, else the generator has drifted and compares little.
void expectBothResults(int parsed, int texts, const char* road) {
  std::cout << "[ figures  ] " << road << ": " << texts << " texts compared, " << parsed
            << " parsed, " << texts - parsed << " false\n";
  EXPECT_GT(parsed, texts / 5);
  EXPECT_GT(texts - parsed, texts / 5);
}

TEST(DifferentialTest, ParseDataAgreesWithTinyXml) {
  const GeneratorRun run = configuredRun(20261222);
  TextGenerator generator(run.seed);
  int parsed = 0;
  for (int i = 0; i < run.texts; ++i) {
    const std::string text = generator.next();
    bool result = false;
    ASSERT_EQ(differential::checkData(text, &result), "")
        << "seed " << run.seed << ", text " << i << ": " << differential::printable(text, 4000);
    parsed += result ? 1 : 0;
  }
  expectBothResults(parsed, run.texts, "parseData");
}

TEST(DifferentialTest, ParseOfFileAgreesWithTinyXml) {
  const GeneratorRun run = configuredRun(7);
  const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("tolv_data_differential_" + std::to_string(::getpid()));
  TextGenerator generator(run.seed);
  int parsed = 0;
  for (int i = 0; i < run.texts; ++i) {
    const std::string text = generator.next();
    bool result = false;
    const std::string problem = differential::checkFile(path.string(), text, &result);
    if (!problem.empty()) std::filesystem::remove(path);
    ASSERT_EQ(problem, "") << "seed " << run.seed << ", text " << i << ": "
                           << differential::printable(text, 4000);
    parsed += result ? 1 : 0;
  }
  std::filesystem::remove(path);
  expectBothResults(parsed, run.texts, "parse");
}

}  // namespace
}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv
