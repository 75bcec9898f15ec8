/*
 * Builds XML texts out of random choices, for feeding to a reader. A call to next() has document()
 * assemble a prolog, one tree of elements and a tail, then may pass the text through damage() and,
 * last, through wide(). The choices come from one random engine that each draw moves on, so a text
 * depends on the seed and on every draw before it. Adding, removing or reordering a draw therefore
 * changes the texts that follow for the same seed.
 */
#ifndef TOLV_DATA_TESTS_DOM_XML_TEXTGENERATOR_H
#define TOLV_DATA_TESTS_DOM_XML_TEXTGENERATOR_H

#include <algorithm>
#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include <tolv/data/dom/xml/XmlSerializer.h>

namespace tolv {
namespace data {
namespace dom {
namespace xml {
namespace differential {

// Well-formed documents with every construct TinyXML reads, and damaged copies of them aimed at
// the places where a reader can lose its step: lead bytes of multi-byte UTF-8 sequences before
// quotes and brackets, character references whose ';' lies behind markup, BOM-like triples,
// declarations that switch the encoding and constructs left open. Some are written in UTF-16
// or UTF-32, a few of those with a unit that is not valid there.
class TextGenerator {
 public:
  // Equal seeds give equal sequences of texts with the same standard library. To get the fifth
  // text again, call next() five times, since no text can be reached directly.
  explicit TextGenerator(unsigned seed) : random_(seed) {}

  std::string next() {
    std::string text = document();
    // Three texts in ten stay as built; the others take one to three damages. The loop ends early
    // once a damage has cut the text down to nothing.
    if (!chance(30)) {
      const int damages = 1 + below(3);
      for (int i = 0; i < damages && !text.empty(); ++i) damage(&text);
    }
    // Encoding comes after the damage, so the wide forms carry damaged texts too, and characters()
    // has to cope with broken UTF-8.
    return chance(10) ? wide(text) : text;
  }

 private:
  // Gives 0 to bound - 1. The bound must be at least 1, because the distribution needs a range
  // that is not empty; callers that draw a position pass the size plus one, which also keeps an
  // empty text valid.
  int below(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(random_); }
  // True for `percent` of the 100 equally likely values: chance(30) holds for 0 to 29. A draw is
  // used up whichever way it goes.
  bool chance(int percent) { return below(100) < percent; }
  // The array's length is deduced, so a table can grow without a count to adjust. An entry listed
  // twice is picked twice as often.
  template <std::size_t N>
  const char* pick(const char* const (&choices)[N]) {
    return choices[below(static_cast<int>(N))];
  }

  // The byte order mark and the declaration go first because they have their meaning only at the
  // start of a text. Each part of the prolog is drawn on its own, so any mix of them can occur.
  std::string document() {
    std::string out;
    if (chance(20)) out += "\xEF\xBB\xBF";
    if (chance(40)) out += declaration();
    if (chance(30)) out += "<!-- prolog -->\n";
    if (chance(15)) out += doctype();
    if (chance(10)) out += "<?pi data?>";
    out += "\n";
    // Six trees in a hundred aim at a depth from kMaxDepth - 3 to kMaxDepth + 3, to land on both
    // sides of the serializer's limit; the others aim at 1 to 6.
    const int depth = chance(6) ? XmlSerializer::kMaxDepth - 3 + below(7) : 1 + below(6);
    element(&out, 1, depth);
    out += junkAfterRoot();
    // Line ends are changed last, so that one style covers prolog, tags, text and tail alike.
    return lineEnds(out);
  }

  // Some encoding names are spelled with character references: 85 and hexadecimal 55 are both the
  // code of 'U', so the result depends on whether a reader resolves references in a declaration.
  // One declaration in five names no encoding.
  std::string declaration() {
    static const char* const kEncodings[] = {
        "UTF-8", "utf8", "ISO-8859-1", "", "UtF-8x", "latin1", "&#85;TF-8", "u&#0;", "&#x55;tf8"};
    std::string out = "<?xml version=\"1.0\"";
    if (chance(80)) out += std::string(" encoding=") + quoted(pick(kEncodings));
    if (chance(20)) out += " standalone='yes'";
    return out + "?>\n";
  }

  // Most subsets hold a '>' inside a quoted value, a comment or an instruction, so a reader that
  // stops at the first '>' leaves the declaration too early.
  std::string doctype() {
    static const char* const kSubsets[] = {"", " [ <!ENTITY e \"v>x\"> ]",
                                           " [ <!-- ] > --> <?pi ]>?> <!ELEMENT r ANY> ]",
                                           " SYSTEM 'x>y.dtd'", " [ <!ATTLIST r a CDATA 'd>'> ]"};
    return std::string("<!DOCTYPE r") + pick(kSubsets) + ">\n";
  }

  // "a" and "A" differ in case alone, and two names hold multi-byte UTF-8. Digits put after any of
  // these names leave it a valid name, which attributes() relies on.
  std::string name() {
    static const char* const kNames[] = {"a",           "b",     "item", "x:y",
                                         "_u",          "n-1",   "a.b",  "A",
                                         "Name",        "alpha", "id",   "\xC3\xA9t\xC3\xA9",
                                         "\xE6\x97\xA5"};
    return pick(kNames);
  }

  // The value is not escaped, so it must hold neither kind of quote. The tables passed in here
  // write quotes as references.
  std::string quoted(const std::string& value) {
    const char quote = chance(50) ? '"' : '\'';
    return quote + value + quote;
  }

  // Pieces are joined without a separator, so they can form new sequences: "&" followed by ";"
  // gives "&;". The reference to 1114112 is one past the last code point, 0x10FFFF. No piece at
  // all gives an empty value.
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
    // Mostly 0 to 4 attributes; one list in twenty has 20 to 39.
    const int count = chance(5) ? 20 + below(20) : below(5);
    std::string out;
    std::vector<std::string> used;
    for (int i = 0; i < count; ++i) {
      std::string attribute = name();
      // The index keeps names apart: "a" becomes "a0" at the first place and "a3" at the fourth.
      // Two names that both go without it can be equal.
      if (chance(97)) attribute += std::to_string(i);  // else a possible duplicate
      // Each attribute brings its own leading white space, so the list can directly follow the tag
      // name.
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

  // Appends one element and, by recursion, its children. The root has level 1, and `depth` is the
  // deepest level this branch may reach. At that level half the elements close themselves; the
  // rest get an end tag and at most some text.
  void element(std::string* out, int level, int depth) {
    const std::string tag = name();
    *out += "<" + tag + attributes();
    if (level >= depth && chance(50)) {
      *out += chance(90) ? "/>" : " />";
      return;
    }
    *out += ">";
    if (level < depth) {
      // A deep tree has one child per level and hands its depth on unchanged, so it reaches that
      // depth exactly; with several children per level its size would grow exponentially. In a
      // shallow tree each child draws a limit of its own: below a root with depth 6, a child at
      // level 2 gets 2, 3 or 4.
      const bool chain = depth > 10;
      const int children = chain ? 1 : (chance(5) ? 10 + below(10) : below(4));
      for (int i = 0; i < children; ++i) {
        if (chance(40)) *out += text();
        element(out, level + 1, chain ? depth : std::min(depth, level + 1 + below(3)));
      }
    }
    // Text after the last child, or the sole content of an element without children.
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

  // Half the texts keep "\n"; the others have each one replaced by "\r\n" or by "\r".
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
    // The position may equal the size, which stands for the end of the text. Inserting there
    // appends, while cutting, erasing and repeating there change nothing.
    const auto position = static_cast<std::size_t>(below(static_cast<int>(text->size()) + 1));
    switch (below(6)) {
      case 0:
        text->resize(position);
        break;
      case 1:
        // At the end there is no byte to overwrite. The new byte can have any value, NUL included.
        if (position < text->size()) (*text)[position] = static_cast<char>(below(256));
        break;
      case 2:
        // Takes out one to four bytes, fewer near the end, and so may split a UTF-8 sequence.
        text->erase(position, 1 + static_cast<std::size_t>(below(4)));
        break;
      case 3: {
        // Repeating a stretch nests what it opens once more.
        const std::size_t length = 1 + static_cast<std::size_t>(below(64));
        // substr() stops at the end of the text and returns a copy, so the insertion does not read
        // the string it is changing. With position 1 and length 2, "abcd" becomes "abcbcd".
        text->insert(position, text->substr(position, length));
        break;
      }
      // Two of the six numbers end up here, which makes insertion twice as likely as each other
      // damage.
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
      // Leads from 0xF5 up also get length 3 here; the check after the loop turns them back into
      // single bytes.
      const std::size_t length = lead >= 0xF0 && lead < 0xF5 ? 4
                                 : lead >= 0xE0              ? 3
                                 : lead >= 0xC2              ? 2
                                                             : 1;
      // The shift leaves the payload bits of the lead: 0x1F, 0x0F and 0x07 for lengths 2, 3 and 4.
      // The bytes E2 82 AC give 2, then 0x82, then 0x20AC.
      char32_t c = length == 1 ? lead : lead & (0x7Fu >> length);
      std::size_t k = 1;
      for (; k < length && i + k < text.size() && (text[i + k] & 0xC0) == 0x80; ++k) {
        c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
      }
      // A broken sequence uses up its lead alone, and the bytes after it are read afresh. Thus
      // 0xC3 before '<' gives two characters and the '<' is kept.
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
    // Inserted as a character, the mark is written in the width and byte order chosen for the
    // rest. A text that began with a UTF-8 mark then has two.
    if (chance(60)) chars.insert(chars.begin(), 0xFEFF);
    if (chance(15)) {
      static const char32_t kBroken[] = {0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0x110000};
      const auto at = static_cast<std::size_t>(below(static_cast<int>(chars.size()) + 1));
      // The last entry is left out for 16-bit units, which would cut 0x110000 down to 0.
      chars.insert(chars.begin() + static_cast<std::ptrdiff_t>(at),
                   kBroken[below(width == 2 ? 4 : 5)]);
    }
    std::string out;
    const auto unit = [&out, width, bigEndian](char32_t value) {
      for (std::size_t i = 0; i < width; ++i) {
        // The shift picks the byte to write next: 0x20AC in two bytes becomes 20 AC in big-endian
        // order and AC 20 in little-endian order.
        const std::size_t shift = 8 * (bigEndian ? width - 1 - i : i);
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
      }
    };
    for (const char32_t c : chars) {
      // Characters above 0xFFFF need two 16-bit units: 0x1F600 less 0x10000 is 0xF600, whose upper
      // bits give 0xD83D and whose lower ten give 0xDE00. Lone surrogates fall to the other branch
      // and are written as they are.
      if (width == 2 && c >= 0x10000 && c <= 0x10FFFF) {
        unit(0xD800 + ((c - 0x10000) >> 10));
        unit(0xDC00 + ((c - 0x10000) & 0x3FF));
      } else {
        unit(c);
      }
    }
    // One extra byte leaves the text ending inside a unit.
    if (chance(10)) out.push_back('<');
    return out;
  }

  // Holds all the state that lasts from one call of next() to the following one.
  std::mt19937 random_;
};

}  // namespace differential
}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv

#endif  // TOLV_DATA_TESTS_DOM_XML_TEXTGENERATOR_H
