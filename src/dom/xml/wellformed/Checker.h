#ifndef TOLV_DATA_SRC_DOM_XML_WELLFORMED_CHECKER_H
#define TOLV_DATA_SRC_DOM_XML_WELLFORMED_CHECKER_H

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "CharacterRuns.h"
#include "NameList.h"
#include "WellFormedCheck.h"
#include "XmlCharacters.h"

namespace tolv {
namespace data {
namespace dom {
namespace xml {
namespace wellformed {

/// What the internal subset declares of a general entity, as far as references need it.
struct EntityFacts {
  bool external = false;
  bool unparsed = false;
  /// Its replacement text holds a '<', which no attribute value may take in.
  bool holdsOpen = false;
};

/**
 * One pass over a text by XML's grammar, stopping at the first rule it breaks. Every reading
 * function moves p_ past what it read and answers false once a fault is noted; the fault is
 * the first one, at the place where the text first went wrong.
 */
class Checker {
 public:
  Checker(const char* text, bool transcoded) : text_(text), p_(text), transcoded_(transcoded) {}

  WellFormedFault run();

 private:
  // Where a reference stands, which decides what it may name.
  enum class ReferenceSite { kContent, kAttributeValue, kDefaultValue, kEntityValue };

  // Faults (Checker.cpp).
  bool fail(const char* at, std::string description);
  bool failExpected(const char* what, const char* where);
  static std::string quoted(std::string_view name);

  // Characters and names (Checker.cpp).
  // The common case inline, where the loops of tags and text call them; the rest out of line.
  bool stepCharacter() {
    if (!isPlainAscii(*p_)) return stepWideCharacter();
    ++p_;
    return true;
  }
  // Loops run on a local pointer: p_ would be stored at every step, as a char read may alias
  // it.
  bool skipSpace() {
    const char* const start = p_;
    const char* p = start;
    while (isSpace(*p)) ++p;
    p_ = p;
    if (static_cast<unsigned char>(*p) >= 0x80 && version_ == XmlVersion::k11) {
      return skipLineEnds(start);
    }
    return p != start;
  }
  bool readName(std::string_view* name, const char* what) {
    const char* const start = p_;
    if (isAsciiNameStart(static_cast<unsigned char>(*start))) {
      const char* p = start + 1;
      while (isAsciiNameChar(static_cast<unsigned char>(*p))) ++p;
      if (static_cast<unsigned char>(*p) < 0x80) {
        p_ = p;
        if (name != nullptr) *name = std::string_view(start, static_cast<std::size_t>(p - start));
        return true;
      }
    }
    return readWideName(name, what);
  }
  bool stepWideCharacter();
  bool skipLineEnds(const char* start);
  bool readWideName(std::string_view* name, const char* what);
  bool decode(const char* p, std::uint32_t* c, int* length) const;
  bool requireSpace(const char* where);
  bool readNmtoken(const char* what);
  bool skipKeyword(const char* word);
  template <std::size_t Size>
  bool skipKeyword(const char (&word)[Size]) {
    if (!startsWith(p_, word)) return false;
    p_ += Size - 1;
    return true;
  }
  bool isNameStartAt(const char* p) const;
  bool readReference(ReferenceSite site);
  bool checkCharacterReference(const char* start, std::uint32_t* value = nullptr);
  bool checkEntityReference(const char* start, std::string_view name, ReferenceSite site);

  // The prolog, the XML declaration and what stands outside the root (Document.cpp).
  bool document();
  bool xmlDeclaration();
  bool declarationValue(std::string_view* value, const char* what);
  bool checkVersion(const char* at, std::string_view value);
  bool checkEncodingName(const char* at, std::string_view value);
  bool comment();
  bool instruction();
  bool cdataSection();

  // Elements, attributes and text (Content.cpp).
  bool element();
  bool otherContent(bool* empty);
  bool startTag(bool* empty);
  bool attribute();
  bool attributeValue(ReferenceSite site);
  bool endTag();
  bool characterData();
  bool checkRepeatedAttributes();
  bool fastStartTag(bool* empty);
  bool fastEndTag();
  // Two bits of a word for each name, which only a repeated name or a rare coincidence finds
  // set already; inline, as every attribute of every tag passes here.
  static std::uint64_t attributeBits(const NameRef& name) {
    const std::uint64_t mixed = std::uint64_t{name.key} * 0x9E3779B97F4A7C15u;
    return std::uint64_t{1} << (mixed >> 58) | std::uint64_t{1} << (mixed >> 52 & 63);
  }
  void noteAttribute(const NameRef& name) {
    attributeNames_.push(name);
    const std::uint64_t bits = attributeBits(name);
    attributeMaybeRepeated_ = attributeMaybeRepeated_ || (attributeBloom_ & bits) == bits;
    attributeBloom_ |= bits;
  }
  void clearAttributes() {
    attributeNames_.clear();
    attributeBloom_ = 0;
    attributeMaybeRepeated_ = false;
  }
  bool keysRepeat() const;
  bool failRepeated(const NameRef& name);

  // The DOCTYPE and its internal subset (Dtd.cpp).
  bool doctype();
  bool internalSubset();
  bool markupDeclaration();
  bool parameterEntityReference();
  bool elementDeclaration();
  bool contentSpec();
  bool contentParticle(int depth);
  bool giveUp();
  bool mixedContent();
  bool attlistDeclaration();
  bool attributeType();
  bool enumeration(bool notation);
  bool defaultDeclaration();
  bool entityDeclaration();
  bool entityValue(EntityFacts* facts);
  bool externalId(bool publicIdMayStandAlone);
  bool systemLiteral();
  bool publicIdLiteral();
  bool notationDeclaration();
  bool declarationEnd(const char* where);

  const char* const text_;
  const char* p_;
  bool transcoded_;
  // Bytes from 0x80 up are read as UTF-8, or else as characters of an 8-bit encoding.
  bool utf8_ = true;
  XmlVersion version_ = XmlVersion::k10;
  WellFormedFault fault_;

  bool hasDoctype_ = false;
  bool externalSubset_ = false;
  bool parameterReferences_ = false;
  bool standalone_ = false;
  // Where the root element's start tag begins, once the check reached it.
  const char* root_ = nullptr;
  // Inside a markup declaration of the internal subset, where no '%' may stand.
  bool inDeclaration_ = false;
  // The check went no further, for want of room rather than for a fault.
  bool gaveUp_ = false;
  // The first reference in a default value to an entity not declared before it, judged once
  // the whole subset tells whether undeclared entities are a fault.
  const char* undeclaredInDefault_ = nullptr;
  std::string_view undeclaredName_;
  // Made at the first entity declaration.
  std::unique_ptr<std::unordered_map<std::string_view, EntityFacts>> entities_;
  NameList openElements_;
  NameList attributeNames_;
  // Two bits for each attribute name of the tag, which only a repeated name or a rare
  // coincidence finds set already.
  std::uint64_t attributeBloom_ = 0;
  bool attributeMaybeRepeated_ = false;
};

}  // namespace wellformed
}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv

#endif  // TOLV_DATA_SRC_DOM_XML_WELLFORMED_CHECKER_H
