#include "Walk.h"

#include <algorithm>
#include <cstring>

#include "CharacterSteps.h"
#include "Doctype.h"

// The walk below mirrors TinyXML 2.6's reader (TiXmlDocument::Parse, TiXmlElement::Parse and
// ReadValue, TiXmlAttribute::Parse, TiXmlBase::ReadText, GetChar and GetEntity) step by step,
// with a depth counter in place of its recursion. It must step exactly as TinyXML does: if it
// left a construct earlier than TinyXML it could mistake the rest for markup that hides
// elements TinyXML reads, and count too little. Where TinyXML would stop with an error the
// walk stops too and leaves the verdict to TinyXML. Its steps below the level of nodes (white
// space, names, values, text, references) are those of CharacterSteps.h.

namespace tolv {
namespace data {
namespace dom {
namespace xml {
namespace {

class Walk : private CharacterSteps {
 public:
  // `utf8`: TinyXML is told to read UTF-8.
  Walk(char* text, int maxDepth, int maxAttributes, bool utf8, WalkFindings* findings)
      : CharacterSteps(text, findings, utf8 ? TinyXmlEncoding::kUtf8 : TinyXmlEncoding::kUnknown),
        maxDepth_(maxDepth),
        maxAttributes_(maxAttributes) {}

  // TiXmlDocument::Parse: a byte-order mark sets UTF-8 unless an encoding was given, then
  // top-level nodes follow one another, white space between them, until one is no markup.
  WalkVerdict run() {
    const char* p = text_;
    if (encoding_ == TinyXmlEncoding::kUtf8 || startsWith(p, kByteOrderMark)) {
      encoding_ = TinyXmlEncoding::kUtf8;
      findings_->utf8From = 0;
    }
    p = skipWhiteSpace(p);
    findings_->blank = *p == '\0';
    while (p != nullptr && *p == '<') {
      p = topLevelNode(p);
      if (p != nullptr) p = skipWhiteSpace(p);
    }
    // TinyXML stops at text on the top level.
    if (p != nullptr && *p != '\0') noteDropped(p);
    return verdict_;
  }

 private:
  enum class Kind { kDeclaration, kComment, kCdata, kDoctype, kUnknown, kElement };

  // TiXmlNode::Identify, with the DOCTYPE (to TinyXML an unknown node) told apart.
  Kind identify(const char* p) const {
    if (isElementStart(p[1])) return Kind::kElement;
    if (startsWithNoCase(p, kDeclarationStart, classes_)) return Kind::kDeclaration;
    // Every other kind but the element starts with "<!".
    if (p[1] == '!') {
      if (startsWith(p, kCommentStart)) return Kind::kComment;
      if (startsWith(p, kCdataStart)) return Kind::kCdata;
      if (startsWith(p, kDoctypeStart)) return Kind::kDoctype;
      return Kind::kUnknown;
    }
    if (isAlpha(p[1]) || p[1] == '_') return Kind::kElement;
    return Kind::kUnknown;
  }

  // The byte after '<' starts an element whichever test TinyXML makes first: it is no '!',
  // and no byte whose lower case is the '?' of "<?xml".
  bool isElementStart(char c) const {
    return (isAlpha(c) || c == '_') && c != '!' && classes_.toLower(c) != '?';
  }

  // One turn of TiXmlDocument::Parse's loop: the node Identify names, parsed.
  const char* topLevelNode(const char* p) {
    const Kind kind = identify(p);
    const char* const start = p;
    if (kind == Kind::kElement) {
      if (!inProlog_) noteDropped(start);
      inProlog_ = false;
      p = elementTree(p);
      if (p != nullptr && findings_->rootEnd == WalkFindings::kNever)
        findings_->rootEnd = offset(p);
      return p;
    }
    if (kind == Kind::kDoctype && inProlog_) return doctype(p);
    if (kind != Kind::kDeclaration || encoding_ != TinyXmlEncoding::kUnknown) {
      p = leaf(kind, p);
      noteSplitInstruction(kind, start, p);
    } else {
      // The first declaration at the top level decides how TinyXML reads the rest.
      EncodingName name;
      p = declaration(p, &name);
      encoding_ = name.encoding(classes_);
      findings_->declaresLegacy = encoding_ == TinyXmlEncoding::kLegacy;
      if (encoding_ == TinyXmlEncoding::kUtf8) findings_->utf8From = offset(start);
    }
    if (!isNoContent(kind, start, p)) noteDropped(start);
    return p;
  }

  // Comments and processing instructions are no content of the tree wherever they stand,
  // and before the root element neither are the declaration and the DOCTYPE; `end` is where
  // the node's parse ended, null when it never did.
  bool isNoContent(Kind kind, const char* start, const char* end) const {
    if (end == nullptr) return false;
    if (kind == Kind::kComment || isInstruction(kind, start, end)) return true;
    return inProlog_ && (kind == Kind::kDeclaration || kind == Kind::kDoctype);
  }

  // TinyXML reads a processing instruction as an unknown node up to the first '>', or, when
  // its target starts with "xml", as a declaration. One with a '>' inside comes in pieces,
  // but none of them hides an element: each ends at a '>' of its own.
  bool isInstruction(Kind kind, const char* start, const char* end) const {
    const bool instructionLike =
        (kind == Kind::kUnknown && start[1] == '?') ||
        (kind == Kind::kDeclaration && isNameChar(start[lengthOf(kDeclarationStart)]));
    return instructionLike && end != nullptr;
  }

  void noteDropped(const char* p) {
    if (findings_->droppedOffset == WalkFindings::kNever) findings_->droppedOffset = offset(p);
  }

  // A processing instruction that held a '>' (or lacks its '?'): TinyXML ends it there, and
  // reads what follows up to the next markup as text. `end` is just past that '>'.
  void noteSplitInstruction(Kind kind, const char* start, const char* end) {
    if (kind != Kind::kUnknown || start[1] != '?' || end == nullptr || end[-2] == '?') return;
    const char* const next = skipWhiteSpace(end);
    if (*next != '<' && *next != '\0' &&
        findings_->splitInstructionOffset == WalkFindings::kNever) {
      findings_->splitInstructionOffset = offset(start);
    }
  }

  // Everything that is not an element, which TinyXML reads without recursion:
  // TiXmlDeclaration::Parse, TiXmlComment::Parse, TiXmlText::Parse of a CDATA section and
  // TiXmlUnknown::Parse (up to the first '>'), which also reads a DOCTYPE past the prolog.
  // Elements go to elementTree() and never come here.
  const char* leaf(Kind kind, const char* p) {
    switch (kind) {
      case Kind::kDeclaration:
        return declaration(p, nullptr);
      case Kind::kComment:
        return pastEnd(p + lengthOf(kCommentStart), kCommentEnd);
      case Kind::kCdata: {
        const char* end = pastEnd(p + lengthOf(kCdataStart), kCdataEnd);
        return end != nullptr && *end != '\0' ? end : nullptr;
      }
      case Kind::kDoctype:
      case Kind::kUnknown:
      case Kind::kElement:
        break;
    }
    return after(std::strchr(p + 1, '>'), 1);
  }

  // TiXmlElement::Parse and ReadValue: an element with everything inside it, one depth
  // counter standing for their recursion. An element counts at its own level whether or not
  // it has content.
  const char* elementTree(const char* p) {
    findings_->depth = std::max(findings_->depth, 1);
    bool opened = false;
    if (maxDepth_ < 1) return stop(WalkVerdict::kTooDeep, p);
    p = startTag(p, &opened);
    int depth = opened ? 1 : 0;
    while (p != nullptr && depth > 0) {
      p = skipWhiteSpace(p);
      if (*p == '\0') {
        p = nullptr;
      } else if (*p != '<') {
        p = text(p);
      } else if (p[1] == '/') {
        p = endTag(p);
        --depth;
      } else if (const Kind kind = identify(p); kind != Kind::kElement) {
        p = contentLeaf(kind, p);
      } else {
        findings_->depth = std::max(findings_->depth, depth + 1);
        if (depth == maxDepth_) return stop(WalkVerdict::kTooDeep, p);
        p = startTag(p, &opened);
        if (opened) ++depth;
      }
    }
    if (p == nullptr) findings_->openDepth = depth;
    return p;
  }

  // A node inside an element that is no element: TinyXML keeps comments, CDATA sections and
  // processing instructions, and drops the rest.
  const char* contentLeaf(Kind kind, const char* start) {
    const char* const end = leaf(kind, start);
    noteSplitInstruction(kind, start, end);
    if ((kind == Kind::kUnknown || kind == Kind::kDoctype) && !isInstruction(kind, start, end)) {
      noteDropped(start);
    }
    return end;
  }

  // `at` is the '<' of the element or DOCTYPE that ends the walk.
  const char* stop(WalkVerdict verdict, const char* at) {
    verdict_ = verdict;
    findings_->stopOffset = static_cast<std::size_t>(at - text_);
    return nullptr;
  }

  // TiXmlElement::Parse up to ReadValue: from '<' to past the '>' or "/>" that ends a start
  // tag; `opened` tells which it was.
  const char* startTag(const char* p, bool* opened) {
    const char* const tag = p;
    int attributes = 0;
    p = attributesToTagEnd(readName(skipWhiteSpace(p + 1)), opened, &attributes);
    findings_->attributes = std::max(findings_->attributes, attributes);
    return attributes > maxAttributes_ ? stop(WalkVerdict::kTooManyAttributes, tag) : p;
  }

  // The attributes after an element's name, and the '>' or "/>" after them; `attributes`
  // counts those read whole, and the walk stops at one past the maximum.
  const char* attributesToTagEnd(const char* p, bool* opened, int* attributes) {
    *opened = false;
    while (p != nullptr && *p != '\0') {
      p = skipWhiteSpace(p);
      if (*p == '\0') return nullptr;
      if (*p == '/') return p[1] == '>' ? p + 2 : nullptr;
      if (*p == '>') {
        *opened = true;
        return p + 1;
      }
      p = attribute(p, nullptr);
      if (p != nullptr && ++*attributes > maxAttributes_) return nullptr;
    }
    return nullptr;
  }

  // TiXmlElement::Parse after ReadValue: TinyXML accepts "</" name, white space, '>' and
  // nothing else; the name's match with the start tag is left to it, as a mismatch only makes
  // it stop.
  const char* endTag(const char* p) const {
    p += lengthOf(kEndTagStart);
    while (*p != '\0' && isNameChar(*p)) ++p;
    p = skipWhiteSpace(p);
    return *p == '>' ? p + 1 : nullptr;
  }

  // TiXmlDeclaration::Parse: version, encoding and standalone as attributes, anything else
  // skipped up to white space or '>'; `encodingName`, when given, collects the encoding.
  // Entities TinyXML does not expand in a declaration's values change no part of the tree, and
  // are not noted.
  const char* declaration(const char* p, EncodingName* encodingName) {
    inDeclaration_ = true;
    p = declarationBody(p, encodingName);
    inDeclaration_ = false;
    return p;
  }

  const char* declarationBody(const char* p, EncodingName* encodingName) {
    p += lengthOf(kDeclarationStart);
    while (p != nullptr && *p != '\0') {
      if (*p == '>') return p + 1;
      p = skipWhiteSpace(p);
      if (*p == '\0') break;
      if (startsWithNoCase(p, "version", classes_) || startsWithNoCase(p, "standalone", classes_)) {
        p = attribute(p, nullptr);
      } else if (startsWithNoCase(p, "encoding", classes_)) {
        if (encodingName != nullptr) encodingName->clear();
        p = attribute(p, encodingName);
      } else {
        while (*p != '\0' && *p != '>' && !isWhiteSpace(*p)) ++p;
      }
    }
    return nullptr;
  }

  // TiXmlUnknown::Parse of a DOCTYPE in the prolog, which blanks what would end it early.
  // The walk reads through pointers to const; this is its one write, into the text it was
  // given.
  const char* doctype(const char* start) {
    const DoctypeEnd end = readDoctype(text_ + (start - text_));
    return end.unterminated ? stop(WalkVerdict::kUnterminatedDoctype, start) : end.next;
  }

  int maxDepth_;
  int maxAttributes_;
  bool inProlog_ = true;
  WalkVerdict verdict_ = WalkVerdict::kReady;
};

}  // namespace

WalkVerdict walkAsTinyXml(char* text, int maxDepth, int maxAttributes, bool utf8,
                          WalkFindings* findings) {
  *findings = WalkFindings();
  return Walk(text, maxDepth, maxAttributes, utf8, findings).run();
}

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv
