/*
 * Reads a DOCTYPE by recursive descent over the shared cursor p_, which must stand at its '<' when
 * doctype() is called. Control goes from there to the external identifier and the internal subset,
 * whose loop hands each '<' to the reader its keyword selects. A reader that returns false has
 * stopped at a fault, and its callers return false at once without moving p_ again. Little is
 * kept: facts about general entities, and flags that decide at the closing '>' whether an
 * undeclared entity is a fault.
 */
#include <cstring>

#include "Checker.h"

// doctypedecl ::= '<!DOCTYPE' S Name (S ExternalID)? S? ('[' intSubset ']' S?)? '>', with the
// entity and notation declarations of the internal subset; the element and attribute-list
// declarations are in DtdModels.cpp.

namespace tolv {
namespace data {
namespace dom {
namespace xml {
namespace wellformed {
namespace {

// PubidChar ::= #x20 | #xD | #xA | [a-zA-Z0-9] | [-'()+,./:=?;!*#@$_%]
constexpr bool isPublicIdByte(unsigned char c) {
  constexpr char kMarks[] = "-'()+,./:=?;!*#@$_%";
  bool mark = false;
  // The loop over the array also visits the literal's terminating NUL, so without the test for c
  // != 0 the NUL byte would count as a mark.
  for (const char m : kMarks) mark = mark || (c != 0 && c == static_cast<unsigned char>(m));
  return c == ' ' || c == '\r' || c == '\n' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         (c >= '0' && c <= '9') || mark;
}

// A table, as every byte of a public identifier is looked up.
struct PublicIdBytes {
  bool of[256] = {};
  constexpr PublicIdBytes() {
    for (unsigned c = 0; c < 256; ++c) of[c] = isPublicIdByte(static_cast<unsigned char>(c));
  }
};
// Being constexpr, the table is filled during compilation and a lookup costs one load.
constexpr PublicIdBytes kPublicIdBytes{};

// Where char is signed, a byte from 0x80 up is negative; the cast turns it into an index from 128
// to 255 instead of one before the array.
bool isPublicIdChar(char c) { return kPublicIdBytes.of[static_cast<unsigned char>(c)]; }

}  // namespace

bool Checker::doctype() {
  const char* const start = p_;
  // The nine characters of "<!DOCTYPE", which the caller must have matched, as they are not tested
  // here.
  p_ += 9;
  hasDoctype_ = true;
  const char* const where = "the DOCTYPE";
  if (!requireSpace(where) || !readName(nullptr, "the DOCTYPE's element name")) return false;
  bool spaced = skipSpace();
  if (startsWith(p_, "SYSTEM") || startsWith(p_, "PUBLIC")) {
    if (!spaced) return failExpected("white space", where);
    if (!externalId(false)) return false;
    // Remembered for the end of the DOCTYPE: the external subset is not read, so it may declare
    // entities this check never sees.
    externalSubset_ = true;
    skipSpace();
  }
  if (*p_ == '[') {
    ++p_;
    if (!internalSubset()) return false;
    skipSpace();
  }
  if (*p_ == '\0') return fail(start, "the DOCTYPE never ends");
  if (*p_ != '>') return failExpected("'>'", where);
  ++p_;
  // An undeclared entity noted in a default value is a fault only if no unread declaration could
  // supply it. After <!DOCTYPE a SYSTEM "a.dtd" [...]> externalSubset_ is true, so the entity
  // passes unless standalone_ is set; with neither an external subset nor a parameter-entity
  // reference, it fails.
  const bool allDeclarationsSeen = standalone_ || (!externalSubset_ && !parameterReferences_);
  if (undeclaredInDefault_ != nullptr && allDeclarationsSeen) {
    return fail(undeclaredInDefault_,
                "the entity " + quoted(undeclaredName_) + " is referenced but never declared");
  }
  return true;
}

// intSubset ::= (markupdecl | PEReference | S)*, up to and with its ']'.
bool Checker::internalSubset() {
  // p_ is already past the '[', so one step back makes an unending subset be reported at its
  // bracket.
  const char* const start = p_ - 1;
  for (;;) {
    skipSpace();
    bool read = true;
    if (*p_ == ']') {
      ++p_;
      return true;
    }
    if (*p_ == '%') {
      read = parameterEntityReference();
    } else if (*p_ == '<') {
      read = markupDeclaration();
    } else if (*p_ == '\0') {
      return fail(start, "the DOCTYPE's internal subset never ends");
    } else {
      return fail(p_,
                  "the internal subset holds only declarations, comments, processing "
                  "instructions and parameter-entity references");
    }
    if (!read) return false;
  }
}

bool Checker::markupDeclaration() {
  if (startsWith(p_, "<!--")) return comment();
  if (startsWith(p_, "<?")) return instruction();
  if (startsWith(p_, "<![")) {
    return fail(p_, "a conditional section may stand only in an external DTD");
  }
  bool read = false;
  // Set only around the declarations proper, after comments and instructions have returned. No
  // branch below returns by itself, so the flag is cleared after a failure too.
  inDeclaration_ = true;
  // The prefix alone selects the reader, which then requires white space: "<!ELEMENTa" comes to
  // elementDeclaration() and fails there.
  if (startsWith(p_, "<!ELEMENT")) {
    read = elementDeclaration();
  } else if (startsWith(p_, "<!ATTLIST")) {
    read = attlistDeclaration();
  } else if (startsWith(p_, "<!ENTITY")) {
    read = entityDeclaration();
  } else if (startsWith(p_, "<!NOTATION")) {
    read = notationDeclaration();
  } else {
    read = fail(p_, "the internal subset declares only ELEMENT, ATTLIST, ENTITY and NOTATION");
  }
  inDeclaration_ = false;
  return read;
}

// PEReference ::= '%' Name ';', between declarations.
bool Checker::parameterEntityReference() {
  const char* const start = p_++;
  // The entity's replacement is not read and may hold declarations, so from here on an undeclared
  // name proves nothing, unless standalone_ is set.
  parameterReferences_ = true;
  if (!isNameStartAt(p_)) {
    return fail(start, "'%' in the internal subset must start a parameter-entity reference");
  }
  // Serves only the message about a missing ';'. Whether such a parameter entity was declared is
  // not checked.
  std::string_view name;
  if (!readName(&name, "a parameter entity's name")) return false;
  if (*p_ != ';') {
    return fail(p_, "the parameter-entity reference %" + std::string(name) + " must end with ';'");
  }
  ++p_;
  return true;
}

// EntityDecl ::= '<!ENTITY' S ('%' S)? Name S (EntityValue | ExternalID NDataDecl?) S? '>',
// NDataDecl for general entities only.
bool Checker::entityDeclaration() {
  p_ += 8;
  const char* const where = "an entity declaration";
  if (!requireSpace(where)) return false;
  // The '%' must have white space on both sides: <!ENTITY % p "v"> declares a parameter entity,
  // while "%p" fails at the second requireSpace().
  const bool parameter = *p_ == '%';
  if (parameter) {
    ++p_;
    if (!requireSpace(where)) return false;
  }
  std::string_view name;
  if (!readName(&name, "an entity's name") || !requireSpace(where)) return false;
  EntityFacts facts;
  if (*p_ == '"' || *p_ == '\'') {
    if (!entityValue(&facts)) return false;
  } else if (startsWith(p_, "SYSTEM") || startsWith(p_, "PUBLIC")) {
    if (!externalId(false)) return false;
    facts.external = true;
    // White space is optional before '>' but required before NDATA, so it is skipped first and
    // judged once the next word is known.
    const bool spaced = skipSpace();
    if (startsWith(p_, "NDATA")) {
      if (parameter) return fail(p_, "a parameter entity cannot be unparsed (NDATA)");
      if (!spaced) return failExpected("white space", where);
      p_ += 5;
      if (!requireSpace(where) || !readName(nullptr, "a notation's name")) return false;
      facts.unparsed = true;
    }
  } else {
    return fail(p_, "an entity declaration gives a quoted value, or SYSTEM or PUBLIC");
  }
  if (!declarationEnd(where)) return false;
  // The first declaration of an entity binds it.
  if (parameter) return true;
  // The map is made at the first general entity, so a text without one allocates none. Its keys
  // are views, so the characters they point to must outlive it.
  if (!entities_) entities_.reset(new std::unordered_map<std::string_view, EntityFacts>());
  // emplace() leaves an existing entry alone: after <!ENTITY e "a"> a later <!ENTITY e SYSTEM "b">
  // is still checked for its grammar, but e stays internal.
  entities_->emplace(name, facts);
  return true;
}

// EntityValue ::= '"' ([^%&"] | PEReference | Reference)* '"', where the internal subset
// admits no parameter-entity reference.
bool Checker::entityValue(EntityFacts* facts) {
  const char* const start = p_;
  const char quote = *p_++;
  for (;;) {
    // Crosses ordinary characters in one go. Whatever stops the run without being handled by name
    // below goes to stepCharacter(), one character at a time.
    p_ = skipPlainRun(p_, quote, '%', '&');
    const char c = *p_;
    bool read = true;
    if (c == quote) {
      // The raw value is searched once, at its closing quote, for a '<' written as such: for "<b>"
      // the search covers the opening quote and the three characters after it.
      facts->holdsOpen = facts->holdsOpen ||
                         std::memchr(start, '<', static_cast<std::size_t>(p_ - start)) != nullptr;
      ++p_;
      return true;
    }
    if (c == '%') {
      return fail(p_,
                  "a parameter-entity reference cannot stand inside a declaration in the "
                  "internal subset");
    }
    if (c == '&' && p_[1] == '#') {
      std::uint32_t value = 0;
      // p_ moves on to the '#', while `reference` keeps the place of the '&'.
      const char* const reference = p_++;
      read = checkCharacterReference(reference, &value);
      // &#60; yields 60, which is '<', though the search of the raw value would find none; &#38;
      // yields 38 and leaves the flag as it was.
      facts->holdsOpen = facts->holdsOpen || value == '<';
    } else if (c == '&') {
      read = readReference(ReferenceSite::kEntityValue);
    } else if (c == '\0') {
      return fail(start, "an entity's value never ends");
    } else {
      read = stepCharacter();
    }
    if (!read) return false;
  }
}

// ExternalID ::= 'SYSTEM' S SystemLiteral | 'PUBLIC' S PubidLiteral S SystemLiteral; a
// notation may give its public identifier alone.
bool Checker::externalId(bool publicIdMayStandAlone) {
  const char* const where = "an external identifier";
  if (startsWith(p_, "SYSTEM")) {
    p_ += 6;
    return requireSpace(where) && systemLiteral();
  }
  if (!startsWith(p_, "PUBLIC"))
    return fail(p_, "an external identifier starts with SYSTEM or PUBLIC");
  p_ += 6;
  if (!requireSpace(where) || !publicIdLiteral()) return false;
  // Kept so that white space after a lone public identifier can be given back. In <!NOTATION n
  // PUBLIC "p" > p_ returns to just after "p", and declarationEnd() skips the space again.
  const char* const afterPublic = p_;
  const bool spaced = skipSpace();
  // A second literal counts only after white space. PUBLIC "p""s" fails here for want of it in a
  // DOCTYPE or entity, and in a notation at declarationEnd(), which meets a quote instead of '>'.
  if (spaced && (*p_ == '"' || *p_ == '\'')) return systemLiteral();
  if (publicIdMayStandAlone) {
    p_ = afterPublic;
    return true;
  }
  return spaced ? fail(p_, "PUBLIC must give a quoted system identifier after the public one")
                : failExpected("white space", where);
}

bool Checker::systemLiteral() {
  const char* const start = p_;
  const char quote = *p_;
  if (quote != '"' && quote != '\'') return fail(p_, "a system identifier must be quoted");
  ++p_;
  // Only the opening kind of quote ends the literal, so "it's" is read whole. The NUL is tested
  // before each step, so the cursor cannot pass the end of the text.
  while (*p_ != quote) {
    if (*p_ == '\0') return fail(start, "a system identifier never ends");
    if (!stepCharacter()) return false;
  }
  ++p_;
  return true;
}

bool Checker::publicIdLiteral() {
  const char* const start = p_;
  const char quote = *p_;
  if (quote != '"' && quote != '\'') return fail(p_, "a public identifier must be quoted");
  // Going byte by byte is enough, as all permitted characters are ASCII. The closing quote is
  // tested first: an apostrophe is data between double quotes but ends a literal that an
  // apostrophe opened.
  for (++p_; *p_ != quote; ++p_) {
    if (*p_ == '\0') return fail(start, "a public identifier never ends");
    if (!isPublicIdChar(*p_)) {
      // Control bytes and bytes from 0x80 up are not shown in the message: the former are
      // unprintable, and one of the latter may be just a piece of a UTF-8 character.
      if (static_cast<unsigned char>(*p_) >= 0x80 || static_cast<unsigned char>(*p_) < 0x20) {
        return fail(p_,
                    "a public identifier holds only letters, digits, white space and "
                    "-'()+,./:=?;!*#@$_%");
      }
      return fail(p_, std::string("a public identifier must not hold the character '") + *p_ + "'");
    }
  }
  ++p_;
  return true;
}

// NotationDecl ::= '<!NOTATION' S Name S (ExternalID | PublicID) S? '>'
bool Checker::notationDeclaration() {
  p_ += 10;
  const char* const where = "a notation declaration";
  // The && chain fixes the order of reading and stops at the first failure, so the fault noted is
  // the earliest. Passing true lets the public identifier stand alone.
  return requireSpace(where) && readName(nullptr, "a notation's name") && requireSpace(where) &&
         externalId(true) && declarationEnd(where);
}

// `where` serves only the message; white space before the '>' is optional for every caller.
bool Checker::declarationEnd(const char* where) {
  skipSpace();
  if (*p_ != '>') return failExpected("'>'", where);
  ++p_;
  return true;
}

}  // namespace wellformed
}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv
