#include <cstring>

#include "Checker.h"

// The element and attribute-list declarations of the internal subset: content models and
// attribute definitions.

namespace tolv {
namespace data {
namespace dom {
namespace xml {
namespace wellformed {
namespace {

// Groups nested deeper than this are not checked; no real model comes near it.
constexpr int kDeepestGroup = 256;

}  // namespace

// elementdecl ::= '<!ELEMENT' S Name S contentspec S? '>'
bool Checker::elementDeclaration() {
  p_ += 9;
  const char* const where = "an element declaration";
  return requireSpace(where) && readName(nullptr, "the declared element's name") &&
         requireSpace(where) && contentSpec() && declarationEnd(where);
}

// contentspec ::= 'EMPTY' | 'ANY' | Mixed | children
bool Checker::contentSpec() {
  if (skipKeyword("EMPTY") || skipKeyword("ANY")) return true;
  if (*p_ != '(') {
    return fail(p_, "an element's content is EMPTY, ANY or a model in parentheses");
  }
  const char* const open = p_++;
  skipSpace();
  if (startsWith(p_, "#PCDATA")) return mixedContent();
  p_ = open;
  return contentParticle(0);
}

// cp ::= (Name | choice | seq) ('?' | '*' | '+')?, where choice and seq are groups whose
// particles are separated by '|' or by ',' alone.
bool Checker::contentParticle(int depth) {
  if (depth > kDeepestGroup) return giveUp();
  if (*p_ == '(') {
    ++p_;
    skipSpace();
    if (!contentParticle(depth + 1)) return false;
    skipSpace();
    char separator = '\0';
    while (*p_ == '|' || *p_ == ',') {
      if (separator != '\0' && *p_ != separator) {
        return fail(p_, "a content model group separates its parts by ',' or by '|', not both");
      }
      separator = *p_++;
      skipSpace();
      if (!contentParticle(depth + 1)) return false;
      skipSpace();
    }
    if (*p_ != ')') return fail(p_, "a content model group must have ',', '|' or ')' here");
    ++p_;
  } else if (*p_ == '#') {
    return fail(p_, "#PCDATA may stand only first in an element's content model");
  } else if (!readName(nullptr, "a name in a content model")) {
    return false;
  }
  if (*p_ == '?' || *p_ == '*' || *p_ == '+') ++p_;
  return true;
}

// Mixed ::= '(' S? '#PCDATA' (S? '|' S? Name)* S? ')*' | '(' S? '#PCDATA' S? ')'
bool Checker::mixedContent() {
  p_ += 7;
  skipSpace();
  if (*p_ == ')') {
    ++p_;
    if (*p_ == '*') ++p_;
    return true;
  }
  while (*p_ == '|') {
    ++p_;
    skipSpace();
    if (!readName(nullptr, "a name in mixed content")) return false;
    skipSpace();
  }
  if (*p_ == ')' && p_[1] == '*') {
    p_ += 2;
    return true;
  }
  if (*p_ == ')') return fail(p_, "mixed content that names elements must end with ')*'");
  return fail(p_, "mixed content lists its elements after #PCDATA, separated by '|'");
}

// AttlistDecl ::= '<!ATTLIST' S Name AttDef* S? '>', AttDef ::= S Name S AttType S DefaultDecl
bool Checker::attlistDeclaration() {
  p_ += 9;
  const char* const where = "an attribute-list declaration";
  if (!requireSpace(where) || !readName(nullptr, "the element's name")) return false;
  for (;;) {
    const bool spaced = skipSpace();
    if (*p_ == '>') {
      ++p_;
      return true;
    }
    if (!spaced) return failExpected("white space", where);
    if (!readName(nullptr, "an attribute's name") || !requireSpace(where) || !attributeType() ||
        !requireSpace(where) || !defaultDeclaration()) {
      return false;
    }
  }
}

// AttType ::= 'CDATA' | 'ID' | 'IDREF' | 'IDREFS' | 'ENTITY' | 'ENTITIES' | 'NMTOKEN' |
// 'NMTOKENS' | NotationType | Enumeration; the longer of two keywords is tried first.
bool Checker::attributeType() {
  static const char* const kTypes[] = {"CDATA",    "IDREFS", "IDREF",    "ID",
                                       "ENTITIES", "ENTITY", "NMTOKENS", "NMTOKEN"};
  for (const char* type : kTypes) {
    if (skipKeyword(type)) return true;
  }
  if (skipKeyword("NOTATION")) return requireSpace("a NOTATION type") && enumeration(true);
  if (*p_ == '(') return enumeration(false);
  return fail(p_,
              "an attribute's type is CDATA, ID, IDREF, IDREFS, ENTITY, ENTITIES, NMTOKEN, "
              "NMTOKENS, NOTATION or a list in parentheses");
}

// '(' S? Nmtoken (S? '|' S? Nmtoken)* S? ')', names for a NOTATION type.
bool Checker::enumeration(bool notation) {
  if (*p_ != '(') return failExpected("'('", "a NOTATION type");
  do {
    ++p_;
    skipSpace();
    const bool read = notation ? readName(nullptr, "a notation's name")
                               : readNmtoken("a value in an enumerated type");
    if (!read) return false;
    skipSpace();
  } while (*p_ == '|');
  if (*p_ != ')') return fail(p_, "an enumerated type must have '|' or ')' here");
  ++p_;
  return true;
}

// DefaultDecl ::= '#REQUIRED' | '#IMPLIED' | (('#FIXED' S)? AttValue)
bool Checker::defaultDeclaration() {
  if (skipKeyword("#REQUIRED") || skipKeyword("#IMPLIED")) return true;
  if (skipKeyword("#FIXED") && !requireSpace("#FIXED")) return false;
  if (*p_ != '"' && *p_ != '\'') {
    return fail(p_,
                "an attribute's default is #REQUIRED, #IMPLIED, or a quoted value after an "
                "optional #FIXED");
  }
  return attributeValue(ReferenceSite::kDefaultValue);
}

}  // namespace wellformed
}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv
