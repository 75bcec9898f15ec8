#ifndef TOLV_DATA_SRC_DOM_XML_TINYXML_CHARACTERSTEPS_H
#define TOLV_DATA_SRC_DOM_XML_TINYXML_CHARACTERSTEPS_H

#include <cstddef>

#include "ByteClasses.h"
#include "EncodingName.h"
#include "Entity.h"
#include "Markup.h"
#include "PlainRun.h"
#include "Utf8Steps.h"
#include "Walk.h"

namespace tolv {
namespace data {
namespace dom {
namespace xml {
// Internal to the one file that includes it, the walk, so that the compiler weighs these steps
// as that file's own when it inlines them.
namespace {

/**
 * The walk's steps below the level of nodes, as TinyXML 2.6 takes them (TiXmlBase's
 * SkipWhiteSpace, ReadName, ReadText, GetChar and GetEntity, and TiXmlAttribute::Parse):
 * white space, names, attribute values, text and the references in them, noting in the
 * findings what TinyXML reads otherwise than written. The walk (Walk.cpp) builds on them; they
 * are inline so that its loops compile as one.
 */
class CharacterSteps {
 protected:
  // `encoding`: how TinyXML reads the text so far.
  CharacterSteps(char* text, WalkFindings* findings, TinyXmlEncoding encoding)
      : text_(text), findings_(findings), encoding_(encoding) {}

  bool isWhiteSpace(char c) const { return classes_.isWhiteSpace(c); }
  bool isAlpha(char c) const { return classes_.isAlpha(c); }
  bool isNameChar(char c) const { return classes_.isNameChar(c); }
  bool utf8() const { return encoding_ == TinyXmlEncoding::kUtf8; }
  std::size_t offset(const char* p) const { return static_cast<std::size_t>(p - text_); }

  // TiXmlBase::SkipWhiteSpace: white space and, in UTF-8, the byte-order marks it knows.
  const char* skipWhiteSpace(const char* p) const {
    for (;;) {
      // No byte of a byte-order mark is white space, so the order of the two tests is free;
      // its first byte, tested before the encoding, rules most bytes out at once.
      if (isWhiteSpace(*p)) {
        ++p;
      } else if (*p == kByteOrderMark[0] && encoding_ == TinyXmlEncoding::kUtf8 &&
                 isByteOrderMarkLike(p)) {
        p += lengthOf(kByteOrderMark);
      } else {
        return p;
      }
    }
  }

  // TiXmlBase::ReadName. NUL is no name character, so the name ends before the padding; its
  // eight-byte loads stay inside the buffer. Names are mostly short: a branch per block, not
  // per byte.
  const char* readName(const char* p) const {
    if (!isAlpha(*p) && *p != '_') return nullptr;
    for (;; p += 8) {
      unsigned nameChars = 0;
#pragma GCC unroll 8
      for (unsigned i = 0; i < 8; ++i) nameChars |= unsigned{isNameChar(p[i])} << i;
      if (nameChars != 0xFF) return p + __builtin_ctz(~nameChars);
    }
  }

  // TiXmlAttribute::Parse: name, '=' and value; `value`, when given, collects the value. Both
  // callers have skipped white space up to the name, so TinyXML's skip there would not move.
  // Inlined into the loop over a tag's attributes, whose constants then stay in registers.
  __attribute__((always_inline)) const char* attribute(const char* p, EncodingName* value) {
    p = readName(p);
    if (p == nullptr || *p == '\0') return nullptr;
    // The usual name="value": neither '=' nor a quote is white space, so the skips below
    // would not move.
    if (p[0] == '=' && (p[1] == '"' || p[1] == '\'')) {
      return value == nullptr ? plainQuoted(p + 2, p[1]) : quoted(p + 2, p[1], value);
    }
    p = skipWhiteSpace(p);
    if (*p != '=') return nullptr;
    p = skipWhiteSpace(p + 1);
    if (*p == '\0') return nullptr;
    if (*p == '\'' || *p == '"') return quoted(p + 1, *p, value);
    // TinyXML also takes a value without quotes, up to white space, '/' or '>'.
    for (; *p != '\0' && !isWhiteSpace(*p) && *p != '/' && *p != '>'; ++p) {
      if (*p == '\'' || *p == '"') return nullptr;
      if (value != nullptr) value->add(*p);
    }
    return *p != '\0' ? p : nullptr;
  }

  // quoted() without a value to collect, for the usual value without references or UTF-8
  // sequences: one run up to the closing quote.
  const char* plainQuoted(const char* p, char quote) {
    if (*p == '\0') return nullptr;
    p = skipPlainValue(p, quote, utf8());
    if (*p != quote) return quoted(p, quote, nullptr);
    return p[1] != '\0' ? p + 1 : nullptr;
  }

  // TiXmlBase::ReadText of a quoted attribute value, from past the opening quote to past the
  // closing one.
  __attribute__((noinline)) const char* quoted(const char* p, char quote, EncodingName* value) {
    // The run is only crossed from a byte before the NUL, which keeps its loads in the padding.
    while (p != nullptr && *p != '\0' && *p != quote) {
      const char* const stop = value == nullptr ? skipPlainValue(p, quote, utf8()) : p;
      p = *stop != '\0' && *stop != quote ? character(stop, value) : stop;
    }
    if (p == nullptr || *p == '\0') return nullptr;
    ++p;
    return *p != '\0' ? p : nullptr;
  }

  // TiXmlText::Parse (ReadText up to '<'): text inside an element, up to the '<' that ends it.
  const char* text(const char* p) {
    while (p != nullptr && *p != '\0' && *p != '<') {
      if (isPlain(*p, utf8())) {
        p = skipPlain(p, utf8());
      } else {
        p = isWhiteSpace(*p) ? p + 1 : character(p, nullptr);
      }
    }
    if (p == nullptr || *p == '\0' || p[1] == '\0') return nullptr;
    return p;
  }

  // One character as TinyXML's GetChar reads it. In UTF-8 it steps over a whole sequence as
  // announced by its first byte, even across a NUL: the padding keeps that inside the buffer.
  const char* character(const char* p, EncodingName* value) {
    const int length = utf8() ? utf8Length(*p) : 1;
    if (length > 1) return p + length;
    if (*p == '&') return entity(p, value);
    if (value != nullptr) value->add(*p);
    return p + 1;
  }

  // TiXmlBase::GetEntity, apart from the loops over plain bytes that call it so that they stay
  // as tight as without it. Only an '&' TinyXML drops is one byte long; references are longer.
  __attribute__((noinline)) const char* entity(const char* p, EncodingName* value) {
    const char* const next = skipEntity(p, value);
    if (next == p + 1) {
      if (!inDeclaration_ && findings_->unexpandedOffset == WalkFindings::kNever) {
        findings_->unexpandedOffset = offset(p);
      }
    } else if (p[1] == '#') {
      noteCharacterReference(p, next);
    }
    return next;
  }

  // A character reference that hides what stands in it, that TinyXML cannot read (`next`
  // null), or whose code a reading byte by byte cannot hold. Unlike other references, one that
  // hides text can hide markup too, in a declaration's values as well.
  void noteCharacterReference(const char* p, const char* next) {
    if (next == nullptr) {
      findings_->unreadableReferenceOffset = offset(p);
      return;
    }
    if (readsPastOtherBytes(p, next) &&
        findings_->droppingReferenceOffset == WalkFindings::kNever) {
      findings_->droppingReferenceOffset = offset(p);
    }
    // Read byte by byte, a reference keeps only the low byte of its code; a declaration's
    // values are no part of the tree.
    if (!utf8() && !inDeclaration_ && findings_->wideReferenceOffset == WalkFindings::kNever &&
        exceedsOneByte(p, next)) {
      findings_->wideReferenceOffset = offset(p);
    }
  }

  const ByteClasses& classes_ = ByteClasses::current();
  char* text_;
  WalkFindings* findings_;
  TinyXmlEncoding encoding_;
  // Inside the XML declaration, whose values are no part of the tree.
  bool inDeclaration_ = false;
};

}  // namespace
}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv

#endif  // TOLV_DATA_SRC_DOM_XML_TINYXML_CHARACTERSTEPS_H
