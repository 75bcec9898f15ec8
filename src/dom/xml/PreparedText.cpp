#include "PreparedText.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <limits>

// With TOLV_DATA_PORTABLE the code for platforms without SSE2 or glibc is built in place of
// the fast paths, so that it is compiled and tested on this platform too.
#if defined(__SSE2__) && !defined(TOLV_DATA_PORTABLE)
#define TOLV_DATA_USE_SSE2
#include <emmintrin.h>
#endif
#if defined(__GLIBC__) && !defined(TOLV_DATA_PORTABLE)
#define TOLV_DATA_USE_GLIBC
#endif

// The walk below mirrors TinyXML 2.6's reader (TiXmlDocument::Parse, TiXmlElement::Parse and
// ReadValue, TiXmlAttribute::Parse, TiXmlBase::ReadText, GetChar and GetEntity) step by step,
// with a depth counter in place of its recursion. It must step exactly as TinyXML does: if it
// left a construct earlier than TinyXML it could mistake the rest for markup that hides
// elements TinyXML reads, and count too little. Where TinyXML would stop with an error the
// walk stops too and leaves the verdict to TinyXML.

namespace tolv {
namespace data {
namespace dom {
namespace xml {
namespace {

enum class Encoding { kUnknown, kUtf8, kLegacy };

// TinyXML classifies bytes with the C library's isspace, isalpha, isalnum and tolower, which
// follow the thread's locale. The walk keeps their answers for every byte value in tables,
// rather than calling out for every byte of the text. glibc's own functions read the locale's
// tables through __ctype_b_loc() and __ctype_tolower_loc(); so does this, and it keeps one
// set of answers per thread, asked again only when those tables change (a new locale for the
// thread). Elsewhere it calls the functions, and asks again for every walk.
class ByteClasses {
 public:
  /// The answers for the calling thread's current locale. Not inlined: in a shared library
  /// each thread-local access is a call, which the compiler would otherwise repeat for every
  /// byte the walk classifies rather than keep the address it returns.
  __attribute__((noinline)) static const ByteClasses& current() {
    // Constant-initialised, so that each use costs no guard beyond the thread-local access.
    thread_local ByteClasses classes;
    classes.refresh();
    return classes;
  }

  bool isWhiteSpace(char c) const { return (flags(c) & kSpace) != 0; }
  bool isAlpha(char c) const { return (flags(c) & kAlpha) != 0; }
  bool isNameChar(char c) const { return (flags(c) & kNameChar) != 0; }
  char toLower(char c) const { return lower_[static_cast<unsigned char>(c)]; }

 private:
  static constexpr unsigned char kSpace = 1;
  static constexpr unsigned char kAlpha = 2;
  static constexpr unsigned char kNameChar = 4;

  unsigned char flags(char c) const { return flags_[static_cast<unsigned char>(c)]; }

#ifdef TOLV_DATA_USE_GLIBC
  void refresh() {
    const unsigned short* const classTable = *__ctype_b_loc();
    const std::int32_t* const lowerTable = *__ctype_tolower_loc();
    if (classTable == classTable_ && lowerTable == lowerTable_) return;
    build();
    classTable_ = classTable;
    lowerTable_ = lowerTable;
  }
#else
  void refresh() { build(); }
#endif

  void build() {
    for (int byte = 0; byte < 256; ++byte) {
      const auto c = static_cast<char>(byte);
      unsigned char flags = 0;
      if (libcIsSpace(byte) || c == '\n' || c == '\r') flags |= kSpace;
      // TinyXML counts every byte from 127 up as a letter.
      if (byte >= 127 || libcIsAlpha(byte)) flags |= kAlpha;
      if (byte >= 127 || libcIsAlphaNum(byte) || c == '_' || c == '-' || c == '.' || c == ':') {
        flags |= kNameChar;
      }
      flags_[byte] = flags;
      lower_[byte] = static_cast<char>(libcToLower(byte));
    }
  }

#ifdef TOLV_DATA_USE_GLIBC
  static bool libcIsSpace(int byte) { return ((*__ctype_b_loc())[byte] & _ISspace) != 0; }
  static bool libcIsAlpha(int byte) { return ((*__ctype_b_loc())[byte] & _ISalpha) != 0; }
  static bool libcIsAlphaNum(int byte) { return ((*__ctype_b_loc())[byte] & _ISalnum) != 0; }
  static int libcToLower(int byte) { return (*__ctype_tolower_loc())[byte]; }
#else
  static bool libcIsSpace(int byte) { return std::isspace(byte) != 0; }
  static bool libcIsAlpha(int byte) { return std::isalpha(byte) != 0; }
  static bool libcIsAlphaNum(int byte) { return std::isalnum(byte) != 0; }
  static int libcToLower(int byte) { return std::tolower(byte); }
#endif

  unsigned char flags_[256] = {};
  char lower_[256] = {};
#ifdef TOLV_DATA_USE_GLIBC
  // The tables the answers were taken from; null before the first walk of the thread.
  const unsigned short* classTable_ = nullptr;
  const std::int32_t* lowerTable_ = nullptr;
#endif
};

bool isHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

unsigned hexValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
  return static_cast<unsigned>(c - 'A' + 10);
}

// TinyXML skips EF BB BF, EF BF BE and EF BF BF as white space when it reads UTF-8, counts
// them as no column, and no other triple.
bool isByteOrderMarkLike(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return u[0] == 0xEF &&
         ((u[1] == 0xBB && u[2] == 0xBF) || (u[1] == 0xBF && (u[2] == 0xBE || u[2] == 0xBF)));
}

// Bytes TinyXML steps over as one character when it reads UTF-8.
int utf8Length(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte < 0xC2) return 1;
  if (byte < 0xE0) return 2;
  if (byte < 0xF0) return 3;
  if (byte < 0xF5) return 4;
  return 1;
}

// The markup the walk recognises by its first bytes, and the bytes that end it.
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
constexpr char kDeclarationStart[] = "<?xml";
constexpr char kCommentStart[] = "<!--";
constexpr char kCommentEnd[] = "-->";
constexpr char kCdataStart[] = "<![CDATA[";
constexpr char kCdataEnd[] = "]]>";
constexpr char kDoctypeStart[] = "<!DOCTYPE";
constexpr char kEndTagStart[] = "</";
constexpr char kInstructionStart[] = "<?";
constexpr char kInstructionEnd[] = "?>";

// Bytes in a piece of markup above, without its terminating NUL.
template <std::size_t Size>
constexpr std::size_t lengthOf(const char (&)[Size]) {
  return Size - 1;
}

bool startsWith(const char* p, const char* prefix) {
  return std::strncmp(p, prefix, std::strlen(prefix)) == 0;
}

// TiXmlBase::StringEqual ignoring case, for a lower-case `prefix`: compares the lower case
// of each byte, as the thread's locale gives it.
bool startsWithNoCase(const char* p, const char* prefix, const ByteClasses& classes) {
  for (; *prefix != '\0'; ++p, ++prefix) {
    if (*p == '\0' || classes.toLower(*p) != *prefix) return false;
  }
  return true;
}

// The first characters of the value TinyXML reads for a declaration's encoding, as far as
// they decide which encoding it switches to. A NUL ends the value, as TinyXML keeps it as a
// C string.
class EncodingName {
 public:
  void clear() {
    length_ = 0;
    chars_[0] = '\0';
    ended_ = false;
  }
  void add(char c) {
    if (ended_) return;
    if (c == '\0') {
      ended_ = true;
    } else if (length_ < kKept) {
      chars_[length_++] = c;
      chars_[length_] = '\0';
    }
  }
  // The choice TiXmlDocument::Parse makes after its first declaration.
  Encoding encoding(const ByteClasses& classes) const {
    if (length_ == 0 || startsWithNoCase(chars_, "utf-8", classes) ||
        startsWithNoCase(chars_, "utf8", classes)) {
      return Encoding::kUtf8;
    }
    return Encoding::kLegacy;
  }

 private:
  static constexpr std::size_t kKept = 5;
  char chars_[kKept + 1] = {};  // NUL-terminated
  std::size_t length_ = 0;
  bool ended_ = false;
};

class Walk {
 public:
  // `utf8`: TinyXML is told to read UTF-8.
  Walk(char* text, int maxDepth, int maxAttributes, bool utf8, PreparedText::Extent* extent)
      : text_(text),
        maxDepth_(maxDepth),
        maxAttributes_(maxAttributes),
        extent_(extent),
        encoding_(utf8 ? Encoding::kUtf8 : Encoding::kUnknown) {}

  // TiXmlDocument::Parse: a byte-order mark sets UTF-8 unless an encoding was given, then
  // top-level nodes follow one another, white space between them, until one is no markup.
  PreparedText::Verdict run() {
    const char* p = text_;
    if (encoding_ == Encoding::kUtf8 || startsWith(p, kByteOrderMark)) {
      encoding_ = Encoding::kUtf8;
      extent_->utf8From = 0;
    }
    p = skipWhiteSpace(p);
    extent_->blank = *p == '\0';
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

  bool isWhiteSpace(char c) const { return classes_.isWhiteSpace(c); }
  bool isAlpha(char c) const { return classes_.isAlpha(c); }
  bool isNameChar(char c) const { return classes_.isNameChar(c); }

  // TiXmlBase::SkipWhiteSpace: white space and, in UTF-8, the byte-order marks it knows.
  const char* skipWhiteSpace(const char* p) const {
    for (;;) {
      // No byte of a byte-order mark is white space, so the order of the two tests is free.
      if (isWhiteSpace(*p)) {
        ++p;
      } else if (encoding_ == Encoding::kUtf8 && isByteOrderMarkLike(p)) {
        p += lengthOf(kByteOrderMark);
      } else {
        return p;
      }
    }
  }

  // TiXmlNode::Identify, with the DOCTYPE (to TinyXML an unknown node) told apart.
  Kind identify(const char* p) const {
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

  // One turn of TiXmlDocument::Parse's loop: the node Identify names, parsed.
  const char* topLevelNode(const char* p) {
    const Kind kind = identify(p);
    const char* const start = p;
    if (kind == Kind::kElement) {
      if (!inProlog_) noteDropped(start);
      inProlog_ = false;
      p = elementTree(p);
      if (p != nullptr && extent_->rootEnd == PreparedText::kNever) extent_->rootEnd = offset(p);
      return p;
    }
    if (kind == Kind::kDoctype && inProlog_) return doctype(p);
    if (kind != Kind::kDeclaration || encoding_ != Encoding::kUnknown) {
      p = leaf(kind, p);
    } else {
      // The first declaration at the top level decides how TinyXML reads the rest.
      EncodingName name;
      p = declaration(p, &name);
      encoding_ = name.encoding(classes_);
      extent_->declaresLegacy = encoding_ == Encoding::kLegacy;
      if (encoding_ == Encoding::kUtf8) extent_->utf8From = offset(start);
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
    if (extent_->droppedOffset == PreparedText::kNever) extent_->droppedOffset = offset(p);
  }

  std::size_t offset(const char* p) const { return static_cast<std::size_t>(p - text_); }

  // Everything that is not an element, which TinyXML reads without recursion:
  // TiXmlDeclaration::Parse, TiXmlComment::Parse, TiXmlText::Parse of a CDATA section and
  // TiXmlUnknown::Parse (up to the first '>').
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
      default:
        return after(std::strchr(p + 1, '>'), 1);
    }
  }

  // Just past the first `end` from `p` on, or null when there is none.
  template <class Char, std::size_t Size>
  static Char* pastEnd(Char* p, const char (&end)[Size]) {
    return after(std::strstr(p, end), lengthOf(end));
  }

  // Just past what a search found, or null when it found nothing.
  template <class Char>
  static Char* after(Char* found, std::size_t length) {
    return found != nullptr ? found + length : nullptr;
  }

  // TiXmlElement::Parse and ReadValue: an element with everything inside it, one depth
  // counter standing for their recursion. An element counts at its own level whether or not
  // it has content.
  const char* elementTree(const char* p) {
    extent_->depth = std::max(extent_->depth, 1);
    bool opened = false;
    if (maxDepth_ < 1) return stop(PreparedText::Verdict::kTooDeep, p);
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
      } else if (identify(p) != Kind::kElement) {
        const Kind kind = identify(p);
        const char* const start = p;
        p = leaf(kind, p);
        if ((kind == Kind::kUnknown || kind == Kind::kDoctype) && !isInstruction(kind, start, p)) {
          noteDropped(start);
        }
      } else {
        extent_->depth = std::max(extent_->depth, depth + 1);
        if (depth == maxDepth_) return stop(PreparedText::Verdict::kTooDeep, p);
        p = startTag(p, &opened);
        if (opened) ++depth;
      }
    }
    if (p == nullptr) extent_->openDepth = depth;
    return p;
  }

  // `at` is the '<' of the element or DOCTYPE that ends the walk.
  const char* stop(PreparedText::Verdict verdict, const char* at) {
    verdict_ = verdict;
    extent_->stopOffset = static_cast<std::size_t>(at - text_);
    return nullptr;
  }

  // TiXmlElement::Parse up to ReadValue: from '<' to past the '>' or "/>" that ends a start
  // tag; `opened` tells which it was.
  const char* startTag(const char* p, bool* opened) {
    const char* const tag = p;
    *opened = false;
    p = readName(skipWhiteSpace(p + 1));
    int attributes = 0;
    while (p != nullptr && *p != '\0') {
      p = skipWhiteSpace(p);
      if (*p == '\0') return nullptr;
      if (*p == '/') {
        return p[1] == '>' ? p + 2 : nullptr;
      }
      if (*p == '>') {
        *opened = true;
        return p + 1;
      }
      p = attribute(p, nullptr);
      if (p == nullptr) break;
      extent_->attributes = std::max(extent_->attributes, ++attributes);
      if (attributes > maxAttributes_) {
        return stop(PreparedText::Verdict::kTooManyAttributes, tag);
      }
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

  // TiXmlAttribute::Parse: name, '=' and value; `value`, when given, collects the value.
  const char* attribute(const char* p, EncodingName* value) const {
    p = readName(skipWhiteSpace(p));
    if (p == nullptr || *p == '\0') return nullptr;
    // The usual name="value": neither '=' nor a quote is white space, so the skips below
    // would not move.
    if (p[0] == '=' && (p[1] == '"' || p[1] == '\'')) return quoted(p + 2, p[1], value);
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

  // TiXmlBase::ReadText of a quoted attribute value, from past the opening quote to past the
  // closing one.
  const char* quoted(const char* p, char quote, EncodingName* value) const {
    while (p != nullptr && *p != '\0' && *p != quote) {
      p = value == nullptr && isPlain(*p) ? skipPlain(p) : character(p, value);
    }
    if (p == nullptr || *p == '\0') return nullptr;
    ++p;
    return *p != '\0' ? p : nullptr;
  }

  // TiXmlText::Parse (ReadText up to '<'): text inside an element, up to the '<' that ends it.
  const char* text(const char* p) const {
    while (p != nullptr && *p != '\0' && *p != '<') {
      if (isPlain(*p)) {
        p = skipPlain(p);
      } else {
        p = isWhiteSpace(*p) ? p + 1 : character(p, nullptr);
      }
    }
    if (p == nullptr || *p == '\0' || p[1] == '\0') return nullptr;
    return p;
  }

  // A byte that the loops over text and quoted values step over by one without a decision,
  // white space included: anything but NUL, '<', '&', a quote and, in UTF-8, a byte that
  // starts a sequence (0xC2 and up). '<' and the quotes end only one of the two loops; the
  // other steps over them by one after the stop, so stopping there changes no step.
  bool isPlain(char c) const {
    const auto byte = static_cast<unsigned char>(c);
    return c != '\0' && c != '<' && c != '&' && c != '"' && c != '\'' &&
           (byte < 0xC2 || encoding_ != Encoding::kUtf8);
  }

  // Past a run of plain bytes, 16 at a time: every step over them would be one byte long.
  // The loads stay inside the buffer because a run never reaches the NUL padding, which is
  // at least 16 bytes long.
  const char* skipPlain(const char* p) const {
#ifdef TOLV_DATA_USE_SSE2
    const __m128i nul = _mm_setzero_si128();
    const __m128i open = _mm_set1_epi8('<');
    const __m128i ampersand = _mm_set1_epi8('&');
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i apostrophe = _mm_set1_epi8('\'');
    const __m128i sequenceStart = _mm_set1_epi8(static_cast<char>(0xC2));
    const bool utf8 = encoding_ == Encoding::kUtf8;
    for (;; p += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      __m128i stops = _mm_or_si128(
          _mm_or_si128(_mm_cmpeq_epi8(bytes, nul), _mm_cmpeq_epi8(bytes, open)),
          _mm_or_si128(
              _mm_cmpeq_epi8(bytes, ampersand),
              _mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, apostrophe))));
      if (utf8) {
        // Unsigned bytes from 0xC2 up are those that max(byte, 0xC2) leaves unchanged.
        stops = _mm_or_si128(stops, _mm_cmpeq_epi8(_mm_max_epu8(bytes, sequenceStart), bytes));
      }
      const auto mask = static_cast<unsigned>(_mm_movemask_epi8(stops));
      if (mask != 0) return p + __builtin_ctz(mask);
    }
#else
    while (isPlain(*p)) ++p;
    return p;
#endif
  }

  // One character as TinyXML's GetChar reads it. In UTF-8 it steps over a whole sequence as
  // announced by its first byte, even across a NUL: the padding keeps that inside the buffer.
  const char* character(const char* p, EncodingName* value) const {
    const int length = encoding_ == Encoding::kUtf8 ? utf8Length(*p) : 1;
    if (length > 1) return p + length;
    if (*p == '&') return entity(p, value);
    if (value != nullptr) value->add(*p);
    return p + 1;
  }

  // TiXmlBase::GetEntity: a character reference, one of the five predefined entities, or a
  // lone '&'.
  const char* entity(const char* p, EncodingName* value) const {
    if (p[1] == '#' && p[2] != '\0') return characterReference(p, value);
    static const struct {
      const char* text;
      char character;
    } kPredefined[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    for (const auto& entity : kPredefined) {
      if (startsWith(p, entity.text)) {
        if (value != nullptr) value->add(entity.character);
        return p + std::strlen(entity.text);
      }
    }
    // An unknown entity: TinyXML drops the '&' and reads on.
    return p + 1;
  }

  // The character references of TiXmlBase::GetEntity. TinyXML takes everything up to the next
  // ';' and reads the digits backwards from there to the nearest 'x' (hexadecimal) or '#'
  // (decimal): whatever lies before them is skipped.
  const char* characterReference(const char* p, EncodingName* value) const {
    const bool hex = p[2] == 'x';
    if (hex && p[3] == '\0') return nullptr;
    const char* semicolon = std::strchr(p + (hex ? 3 : 2), ';');
    if (semicolon == nullptr) return nullptr;
    unsigned long code = 0;
    unsigned multiplier = 1;
    for (const char* q = semicolon - 1; *q != (hex ? 'x' : '#'); --q) {
      if (hex ? !isHexDigit(*q) : (*q < '0' || *q > '9')) return nullptr;
      // As in TinyXML, the product wraps at the width of unsigned before it is added.
      code += static_cast<unsigned long>(multiplier *
                                         (hex ? hexValue(*q) : static_cast<unsigned>(*q - '0')));
      multiplier *= hex ? 16 : 10;
    }
    // Only a declaration's encoding is collected, and only before TinyXML reads UTF-8, where
    // a reference stands for the one byte of its low bits.
    if (value != nullptr) value->add(static_cast<char>(code));
    return semicolon + 1;
  }

  // TiXmlDeclaration::Parse: version, encoding and standalone as attributes, anything else
  // skipped up to white space or '>'; `encodingName`, when given, collects the encoding.
  const char* declaration(const char* p, EncodingName* encodingName) const {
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

  // TiXmlUnknown::Parse of a DOCTYPE in the prolog. TinyXML reads it only up to its first '>',
  // which may stand inside the internal subset or a quoted literal. Blanking both leaves a
  // DOCTYPE whose first '>' is its end.
  const char* doctype(const char* start) {
    char* p = writable(start) + lengthOf(kDoctypeStart);
    while (*p != '\0' && *p != '>') {
      char* end = nullptr;
      if (*p == '"' || *p == '\'') {
        end = std::strchr(p + 1, *p);
        if (end != nullptr) blankClosers(p, end);
      } else if (*p == '[') {
        end = subsetEnd(p + 1);
        if (end != nullptr) blank(p, end + 1);
      } else {
        ++p;
        continue;
      }
      if (end == nullptr) return stop(PreparedText::Verdict::kBadDoctype, start);
      p = end + 1;
    }
    return *p != '\0' ? p + 1 : nullptr;
  }

  // The walk reads through pointers to const; blanking the DOCTYPE is the one write, into
  // the text it was given.
  char* writable(const char* p) const { return text_ + (p - text_); }

  // The ']' that closes an internal subset; literals, comments and processing instructions
  // inside it may hold a ']' of their own.
  static char* subsetEnd(char* p) {
    while (p != nullptr && *p != '\0' && *p != ']') {
      if (*p == '"' || *p == '\'') {
        p = after(std::strchr(p + 1, *p), 1);
      } else if (startsWith(p, kCommentStart)) {
        p = pastEnd(p + lengthOf(kCommentStart), kCommentEnd);
      } else if (startsWith(p, kInstructionStart)) {
        p = pastEnd(p + lengthOf(kInstructionStart), kInstructionEnd);
      } else {
        ++p;
      }
    }
    return p != nullptr && *p == ']' ? p : nullptr;
  }

  // Line breaks and tabs stay, so that TinyXML's line and column numbers stay true.
  static void blank(char* from, char* to) {
    for (; from != to; ++from) {
      if (*from != '\n' && *from != '\r' && *from != '\t') *from = ' ';
    }
  }

  static void blankClosers(char* from, char* to) {
    for (; from != to; ++from) {
      if (*from == '>') *from = ' ';
    }
  }

  const ByteClasses& classes_ = ByteClasses::current();
  char* text_;
  int maxDepth_;
  int maxAttributes_;
  PreparedText::Extent* extent_;
  Encoding encoding_;
  bool inProlog_ = true;
  PreparedText::Verdict verdict_ = PreparedText::Verdict::kReady;
};

// TinyXML's count of lines and columns (TiXmlParsingData::Stamp) with a tab size of 1, both
// 0-based as TinyXML keeps them: LF, CR, CR LF and LF CR each end a line; every other byte is
// a column, except that where TinyXML reads UTF-8 a sequence is one column and the three
// byte-order marks it skips are none.
class StampCount {
 public:
  StampCount(const char* text, std::size_t utf8From) : text_(text), p_(text), utf8From_(utf8From) {}

  // Counts up to `offset` or the first NUL, whichever comes first, as TinyXML stops there.
  void countTo(std::size_t offset) {
    const char* const end = text_ + offset;
    while (p_ < end && *p_ != '\0') step();
  }

  // Counts up to the 0-based `line` and `column` or the first NUL; returns the offset there.
  std::size_t countToPlace(std::size_t line, std::size_t column) {
    while (*p_ != '\0' && (line_ < line || (line_ == line && column_ < column))) step();
    return static_cast<std::size_t>(p_ - text_);
  }

  std::size_t line() const { return line_; }
  std::size_t column() const { return column_; }
  std::size_t widestColumn() const { return std::max(widest_, column_); }

 private:
  void step() {
    const char c = *p_;
    if (c == '\n' || c == '\r') {
      p_ += p_[1] == (c == '\n' ? '\r' : '\n') ? 2 : 1;
      ++line_;
      widest_ = std::max(widest_, column_);
      column_ = 0;
      return;
    }
    if (static_cast<std::size_t>(p_ - text_) < utf8From_) {
      ++p_;
      ++column_;
      return;
    }
    const auto* u = reinterpret_cast<const unsigned char*>(p_);
    if (u[0] != 0xEF) {
      p_ += utf8Length(c);
      ++column_;
    } else if (u[1] == 0 || u[2] == 0) {
      ++p_;
    } else {
      const bool mark = isByteOrderMarkLike(p_);
      p_ += 3;
      if (!mark) ++column_;
    }
  }

  const char* text_;
  const char* p_;
  std::size_t utf8From_;
  std::size_t line_ = 0;
  std::size_t column_ = 0;
  std::size_t widest_ = 0;
};

enum class Utf8Form { kInvalid, kValid, kValidWithSkippedTriples };

// The bytes of the valid UTF-8 sequence at `p` (no overlong form, no surrogate, nothing past
// U+10FFFF), or 0 where there is none.
int validSequenceLength(const unsigned char* p) {
  const auto isContinuation = [](unsigned char byte) { return (byte & 0xC0) == 0x80; };
  const auto inRange = [](unsigned char byte, unsigned char low, unsigned char high) {
    return byte >= low && byte <= high;
  };
  const unsigned char lead = p[0];
  if (inRange(lead, 0xC2, 0xDF)) return isContinuation(p[1]) ? 2 : 0;
  if (inRange(lead, 0xE0, 0xEF)) {
    const bool second = inRange(p[1], lead == 0xE0 ? 0xA0 : 0x80, lead == 0xED ? 0x9F : 0xBF);
    return second && isContinuation(p[2]) ? 3 : 0;
  }
  if (inRange(lead, 0xF0, 0xF4)) {
    const bool second = inRange(p[1], lead == 0xF0 ? 0x90 : 0x80, lead == 0xF4 ? 0x8F : 0xBF);
    return second && isContinuation(p[2]) && isContinuation(p[3]) ? 4 : 0;
  }
  return 0;
}

// Whether the text is valid UTF-8, and whether it holds one of the triples TinyXML skips as
// white space in UTF-8. One pass, ASCII 16 bytes at a time: the NUL padding keeps the loads
// inside the buffer, and a sequence cut by the end of the text meets a NUL and is invalid.
Utf8Form utf8Form(const char* text, std::size_t size) {
  const char* p = text;
  const char* const end = text + size;
  bool skipped = false;
  while (p < end) {
#ifdef TOLV_DATA_USE_SSE2
    const auto high = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))));
    if (high == 0) {
      p += 16;
      continue;
    }
    p += __builtin_ctz(high);
#else
    if (static_cast<unsigned char>(*p) < 0x80) {
      ++p;
      continue;
    }
#endif
    const int length = validSequenceLength(reinterpret_cast<const unsigned char*>(p));
    if (length == 0) return Utf8Form::kInvalid;
    skipped = skipped || isByteOrderMarkLike(p);
    p += length;
  }
  return skipped ? Utf8Form::kValidWithSkippedTriples : Utf8Form::kValid;
}

char* firstCarriageReturnOrEnd(char* text) {
#ifdef TOLV_DATA_USE_GLIBC
  return ::strchrnul(text, '\r');
#else
  return text + std::strcspn(text, "\r");
#endif
}

}  // namespace

void PreparedText::assign(const char* data, std::size_t size) {
  const void* nul = std::memchr(data, '\0', size);
  if (nul != nullptr) size = static_cast<std::size_t>(static_cast<const char*>(nul) - data);
  std::copy_n(data, size, prepareBuffer(size));
}

char* PreparedText::prepareBuffer(std::size_t size) {
  forcedUtf8_ = false;
  buffer_.reset(new char[size + kPadding]);
  std::memset(buffer_.get() + size, 0, kPadding);
  size_ = size;
  return buffer_.get();
}

char* PreparedText::growBuffer(std::size_t size) {
  std::unique_ptr<char[]> grown(new char[size + kPadding]);
  std::copy_n(buffer_.get(), std::min(size, size_), grown.get());
  std::memset(grown.get() + size, 0, kPadding);
  buffer_ = std::move(grown);
  size_ = size;
  return buffer_.get();
}

void PreparedText::truncate(std::size_t size) {
  std::memset(buffer_.get() + size, 0, kPadding);
  size_ = size;
}

void PreparedText::release() {
  buffer_.reset();
  size_ = 0;
}

// One pass over the bytes: the search for the first CR stops at the NUL that ends the text
// too, and from that CR on each byte is looked at once.
void PreparedText::normalizeLineEnds() {
  char* const begin = buffer_.get();
  char* read = firstCarriageReturnOrEnd(begin);
  char* write = read;
  for (; *read != '\0'; ++read) {
    if (*read != '\r') {
      *write++ = *read;
      continue;
    }
    *write++ = '\n';
    if (read[1] == '\n') ++read;
  }
  std::memset(write, 0, static_cast<std::size_t>(begin + size_ - write));
  size_ = static_cast<std::size_t>(write - begin);
}

// Left to itself, TinyXML keeps a text that declares no encoding (neither a byte-order mark
// nor a declaration, which names UTF-8 when it names nothing) in a reading of its own, which
// writes a character reference beyond U+00FF as the one byte of its low bits and counts
// every byte as a column. XML reads such a text as UTF-8, and so does TinyXML when told; only
// a text that is not valid UTF-8 (Latin-1 stored without a declaration) keeps TinyXML's own
// reading. Both readings step alike over valid UTF-8 but for the triples that TinyXML skips as
// white space in UTF-8 only, so a text that holds one is walked again.
PreparedText::Verdict PreparedText::check(int maxDepth, int maxAttributes) {
  const Verdict verdict = walk(maxDepth, maxAttributes);
  if (forcedUtf8_ || extent_.utf8From != kNever || extent_.declaresLegacy) return verdict;
  const Utf8Form form = utf8Form(buffer_.get(), size_);
  if (form == Utf8Form::kInvalid) return verdict;
  forcedUtf8_ = true;
  if (form == Utf8Form::kValidWithSkippedTriples) return walk(maxDepth, maxAttributes);
  extent_.utf8From = 0;
  return verdict;
}

PreparedText::Verdict PreparedText::walk(int maxDepth, int maxAttributes) {
  extent_ = Extent();
  return Walk(buffer_.get(), maxDepth, maxAttributes, forcedUtf8_, &extent_).run();
}

PreparedText::Place PreparedText::placeOf(std::size_t offset) const {
  StampCount count(buffer_.get(), utf8From());
  count.countTo(offset);
  return Place{count.line() + 1, count.column() + 1};
}

std::size_t PreparedText::offsetOf(Place place) const {
  if (place.line == 0 || place.column == 0) return size_;
  StampCount count(buffer_.get(), utf8From());
  return count.countToPlace(place.line - 1, place.column - 1);
}

// TinyXML stops at a boundary between the nodes it reads, so the walk of the text cut there
// steps as it did over the whole text; the padding after the whole text stays.
int PreparedText::openElementsAt(std::size_t offset) {
  char* const cut = buffer_.get() + std::min(offset, size_);
  const char kept = *cut;
  *cut = '\0';
  Extent extent;
  Walk(buffer_.get(), std::numeric_limits<int>::max(), std::numeric_limits<int>::max(), forcedUtf8_,
       &extent)
      .run();
  *cut = kept;
  return extent.openDepth;
}

// No count can pass the number of bytes, so only a longer text needs counting.
bool PreparedText::countsWithin(std::size_t limit) const {
  if (size_ <= limit) return true;
  StampCount count(buffer_.get(), utf8From());
  count.countTo(size_);
  return count.line() <= limit && count.widestColumn() <= limit;
}

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv
