/*
 * Feeds small XML texts to the well-formedness check and compares the first fault it reports, by
 * byte offset and exact words, with an expected one. The table rows run through one parameterized
 * test, grouped by tags, entities and encodings; two texts too large or too particular for a row
 * have tests of their own. Each text goes through a fresh PreparedText, so no case depends on
 * another or on their order.
 */
#include "wellformed/WellFormedCheck.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>

#include "PreparedText.h"

namespace {

using tolv::data::dom::xml::checkWellFormed;
using tolv::data::dom::xml::PreparedText;
using tolv::data::dom::xml::WellFormedFault;

// One row of the tables. The suites are instantiated without a name generator, so test names end
// in an index and the row's name shows only through PrintTo, which GoogleTest finds by
// argument-dependent lookup.
struct CheckCase {
  const char* name;
  std::string text;
  // The fault's offset and words; kNone and "" for a well-formed text.
  std::size_t offset;
  const char* description;
  friend void PrintTo(const CheckCase& c, std::ostream* out) { *out << c.name; }
};

constexpr std::size_t kNone = WellFormedFault::kNone;

// The fault is returned after the prepared text is destroyed, so its description must not point
// into that text.
WellFormedFault check(const std::string& text) {
  PreparedText prepared;
  prepared.assign(text.data(), text.size());
  return checkWellFormed(prepared);
}

// Builds one empty-element tag with attributes n0 to n(count-1), all distinct, and puts `last`
// before the "/>". `last` must bring its own leading space; a name below count in it makes a
// repetition, and an empty one leaves the tag well-formed.
std::string attributes(int count, const std::string& last) {
  std::string text = "<a";
  for (int i = 0; i < count; ++i) text += " n" + std::to_string(i) + "='v'";
  return text + last + "/>";
}

class WellFormedCheckTest : public ::testing::TestWithParam<CheckCase> {};

// What TinyXML itself refuses, and the rules whose reading depends on the rest of the text:
// the check names the same fault whichever way it reads a tag.
TEST_P(WellFormedCheckTest, FindsTheFirstFault) {
  const CheckCase& c = GetParam();
  const WellFormedFault fault = check(c.text);
  EXPECT_EQ(fault.offset, c.offset);
  EXPECT_EQ(fault.description, c.description);
}

// A repeated attribute is reported at its second name, a wrong end tag or second root at its '<',
// and a missing end at the text's size. For n7 among forty: "<a" is 2 bytes, ten attributes take 7
// each, thirty take 8, and 1 skips the space, giving 313.
INSTANTIATE_TEST_SUITE_P(
    Tags, WellFormedCheckTest,
    ::testing::Values(
        CheckCase{"RepeatedAttribute", "<a b='1' c='2' b='3'/>", 15,
                  "the attribute 'b' stands twice in one start tag"},
        CheckCase{"RepeatedAttributeAfterReference", "<a b='&amp;' b='3'/>", 13,
                  "the attribute 'b' stands twice in one start tag"},
        CheckCase{"RepeatedAmongMany", attributes(40, " n7='x'"), 2 + 10 * 7 + 30 * 8 + 1,
                  "the attribute 'n7' stands twice in one start tag"},
        CheckCase{"ManyDistinct", attributes(1024, ""), kNone, ""},
        CheckCase{"EndTagOfAnotherElement", "<a><b></a></b>", 6,
                  "the end tag 'a' does not match the start tag 'b'"},
        CheckCase{"EndTagLongerThanTheText", "<abcdefghijklmnopqrstuvwxyz></abc", 33,
                  "an end tag holds only its name, and ends with '>'"},
        CheckCase{"NeverClosed", "<a><b/>", 7, "the element 'a' is never closed"},
        CheckCase{"SecondRoot", "<a/><b/>", 4, "a document has only one root element"}));

// An undeclared entity is a fault only when no unread declarations could supply it: an external
// subset or a parameter entity reference lifts the fault, and standalone='yes' restores it.
// Offsets point at the '&' of the reference, even when the cause lies in the declaration, as with
// '&#60;', which becomes '<' in the entity's value.
INSTANTIATE_TEST_SUITE_P(
    Entities, WellFormedCheckTest,
    ::testing::Values(
        CheckCase{"UndeclaredWithoutDoctype", "<a>&e;</a>", 3,
                  "the entity 'e' is referenced but never declared"},
        CheckCase{"UndeclaredWithExternalSubset", "<!DOCTYPE a SYSTEM 'a.dtd'><a>&e;</a>", kNone,
                  ""},
        CheckCase{"UndeclaredAfterParameterReference",
                  "<!DOCTYPE a [<!ENTITY % p SYSTEM 'p'>%p;]><a>&e;</a>", kNone, ""},
        CheckCase{"UndeclaredInStandaloneDocument",
                  "<?xml version='1.0' standalone='yes'?><!DOCTYPE a SYSTEM 'a.dtd'><a>&e;</a>", 68,
                  "the entity 'e' is referenced but never declared"},
        CheckCase{"DeclaredAfterUseInDefault",
                  "<!DOCTYPE a [<!ATTLIST a v CDATA '&e;'><!ENTITY e 'x'>]><a/>", 34,
                  "the entity 'e' is referenced but never declared"},
        CheckCase{"ExternalInValue", "<!DOCTYPE a [<!ENTITY e SYSTEM 'e'>]><a v='&e;'/>", 43,
                  "an attribute value cannot refer to the external entity 'e'"},
        CheckCase{"OpenThroughReferenceInValue", "<!DOCTYPE a [<!ENTITY e '&#60;'>]><a v='&e;'/>",
                  40, "the entity 'e' holds a '<', which an attribute value cannot take in"},
        CheckCase{"DeclaredInternal", "<!DOCTYPE a [<!ENTITY e 'x'>]><a v='&e;'>&e;</a>", kNone,
                  ""}));

// Offsets count bytes, not characters: U+FFFE after two three-byte characters stands at 3 + 6 = 9.
// C0 BC is '<' spelled in two bytes and ED A0 80 is the surrogate U+D800, both forbidden in UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Encodings, WellFormedCheckTest,
    ::testing::Values(
        CheckCase{"EightBitBytesAreCharacters",
                  "<?xml version='1.0' encoding='windows-1252'?><\x80\xFF>\x81</\x80\xFF>", kNone,
                  ""},
        CheckCase{"NextLineIsWhiteSpaceInXml11",
                  "<?xml version='1.1'?><a\xC2\x85v='1'\xE2\x80\xA8w='2'/>", kNone, ""},
        CheckCase{"NextLineIsNoWhiteSpaceInXml10", "<a\xC2\x85v='1'/>", 2,
                  "the character U+0085 cannot stand in a name"},
        CheckCase{"OverlongUtf8", "<a>\xC0\xBC</a>", 3,
                  "the text is not valid UTF-8, and declares no other encoding"},
        CheckCase{"EncodedSurrogate", "<a>\xED\xA0\x80</a>", 3,
                  "the text is not valid UTF-8, and declares no other encoding"},
        CheckCase{"WordsBeyondAscii",
                  "<a>\xD0\x9F\xD1\x80\xD0\xB8, \xE4\xB8\x96\xE7\x95\x8C \xC2\xA1ol\xC3\xA9!</a>",
                  kNone, ""},
        CheckCase{"NonCharacterAmidWords", "<a>\xE4\xB8\x96\xE7\x95\x8C\xEF\xBF\xBE</a>", 9,
                  "the character U+FFFE is not allowed in XML"},
        CheckCase{"ControlAmidWordsInXml11", "<?xml version='1.1'?><a>\xC3\xA9\xC2\x81</a>", 26,
                  "the character U+0081 may stand in XML 1.1 only as a character reference"},
        CheckCase{"ByteOrderMarkThenDeclaration", "\xEF\xBB\xBF<?xml version='1.0'?><a/>", kNone,
                  ""}));

// A tag far past the library's limit of attributes is checked before the limit refuses it:
// the repetition at its end is found in order, by the set of names seen, not pair by pair.
TEST(WellFormedCheckManyAttributesTest, NamesARepetitionAtTheEndOfAHugeTag) {
  // The loop already writes n49999 as its last name, so rfind is needed to reach the second one;
  // adding 1 steps over the space to the name.
  const std::string text = attributes(50000, " n49999='x'");
  const WellFormedFault fault = check(text);
  EXPECT_EQ(fault.offset, text.rfind(" n49999") + 1);
  EXPECT_EQ(fault.description, "the attribute 'n49999' stands twice in one start tag");
}

// A content model nested past what the check follows is left unjudged, not called faulty.
TEST(WellFormedCheckDepthTest, GivesUpOnModelsNestedTooDeep) {
  // The parentheses balance, so any fault reported here would be a false one.
  const std::string model = std::string(300, '(') + "b" + std::string(300, ')');
  EXPECT_FALSE(check("<!DOCTYPE a [<!ELEMENT a " + model + ">]><a/>").found());
}

}  // namespace
