#include <cstring>

#include "Checker.h"

// document ::= prolog element Misc*, with the XML declaration, comments and processing
// instructions, which may stand on either side of the root element.

namespace tolv {
namespace data {
namespace dom {
namespace xml {
namespace wellformed {
namespace {

// "<?xml" followed by white space or the '?' of "?>": the XML declaration, or a processing
// instruction with its reserved target.
bool isDeclarationStart(const char* p) {
  return startsWith(p, "<?xml") && (isSpace(p[5]) || p[5] == '?');
}

bool equalsNoCase(std::string_view value, const char* word) {
  if (value.size() != std::strlen(word)) return false;
  for (std::size_t i = 0; i < value.size(); ++i) {
    char c = value[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != word[i]) return false;
  }
  return true;
}

bool isEncodingStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isEncodingChar(char c) {
  return isEncodingStart(c) || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
}

}  // namespace

bool Checker::document() {
  if (startsWith(p_, "\xEF\xBB\xBF")) p_ += 3;
  if (isDeclarationStart(p_) && !xmlDeclaration()) return false;
  for (;;) {
    skipSpace();
    const char* const at = p_;
    if (*p_ == '\0') return true;
    if (*p_ != '<') {
      return fail(at, root_ != nullptr
                          ? "only comments, processing instructions and white space may "
                            "follow the root element"
                          : "text may not stand before the root element");
    }
    bool read = false;
    if (startsWith(p_, "<!--")) {
      read = comment();
    } else if (startsWith(p_, "<?")) {
      read = instruction();
    } else if (startsWith(p_, "<!DOCTYPE")) {
      if (root_ != nullptr) return fail(at, "the DOCTYPE must come before the root element");
      if (hasDoctype_) return fail(at, "a document has only one DOCTYPE");
      read = doctype();
    } else if (startsWith(p_, "<![CDATA[")) {
      return fail(at, "a CDATA section may stand only inside the root element");
    } else if (startsWith(p_, "</")) {
      return fail(at, "an end tag without its start tag");
    } else if (p_[1] == '!') {
      return fail(at, "'<!' must start a comment, a CDATA section or the DOCTYPE");
    } else {
      if (root_ != nullptr) return fail(at, "a document has only one root element");
      root_ = p_;
      read = element();
    }
    if (!read) return false;
  }
}

// XMLDecl ::= '<?xml' VersionInfo EncodingDecl? SDDecl? S? '?>', each part after white space.
// The two declarations most documents open with are taken whole: they leave the version 1.0,
// the text UTF-8 and standalone unsaid, as the defaults are.
bool Checker::xmlDeclaration() {
  static constexpr char kUtf8[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
  static constexpr char kBare[] = "<?xml version=\"1.0\"?>";
  if (startsWithLong(p_, kUtf8)) {
    p_ += sizeof kUtf8 - 1;
    return true;
  }
  if (startsWithLong(p_, kBare)) {
    p_ += sizeof kBare - 1;
    return true;
  }
  p_ += 5;
  bool spaced = skipSpace();
  const char* at = p_;
  std::string_view value;
  if (!spaced || !skipKeyword("version")) {
    return fail(at, "the XML declaration must name its version first");
  }
  if (!declarationValue(&value, "version") || !checkVersion(at, value)) return false;
  spaced = skipSpace();
  at = p_;
  if (skipKeyword("encoding")) {
    if (!spaced)
      return fail(at, "the parts of the XML declaration must be separated by white space");
    if (!declarationValue(&value, "encoding") || !checkEncodingName(at, value)) return false;
    spaced = skipSpace();
    at = p_;
  }
  if (skipKeyword("standalone")) {
    if (!spaced)
      return fail(at, "the parts of the XML declaration must be separated by white space");
    if (!declarationValue(&value, "standalone")) return false;
    if (value != "yes" && value != "no") {
      return fail(at, "standalone must be 'yes' or 'no'");
    }
    standalone_ = value == "yes";
    skipSpace();
    at = p_;
  }
  if (skipKeyword("?>")) return true;
  if (startsWith(at, "version") || startsWith(at, "encoding") || startsWith(at, "standalone")) {
    return fail(at,
                "the XML declaration names version, encoding and standalone in that order, "
                "each at most once");
  }
  return fail(at,
              "the XML declaration holds only version, encoding and standalone, and ends "
              "with '?>'");
}

// Eq ::= S? '=' S?, then a quoted value in ASCII.
bool Checker::declarationValue(std::string_view* value, const char* what) {
  skipSpace();
  if (*p_ != '=') return fail(p_, std::string(what) + " in the XML declaration must have '='");
  ++p_;
  skipSpace();
  const char quote = *p_;
  if (quote != '"' && quote != '\'') {
    return fail(p_, std::string("the ") + what + " in the XML declaration must be quoted");
  }
  const char* const start = ++p_;
  while (*p_ != quote && *p_ != '\0' && *p_ != '?' && *p_ != '>') ++p_;
  if (*p_ != quote) return fail(start, std::string("the ") + what + " value never ends");
  *value = std::string_view(start, static_cast<std::size_t>(p_ - start));
  ++p_;
  return true;
}

// VersionNum ::= '1.' [0-9]+; a version 1.x other than 1.1 is read as 1.0.
bool Checker::checkVersion(const char* at, std::string_view value) {
  bool digits = value.size() > 2 && value.substr(0, 2) == "1.";
  for (std::size_t i = 2; digits && i < value.size(); ++i) {
    digits = value[i] >= '0' && value[i] <= '9';
  }
  if (!digits) return fail(at, "the XML version must be 1.0 or 1.1, not " + quoted(value));
  if (value == "1.1") version_ = XmlVersion::k11;
  return true;
}

// EncName ::= [A-Za-z] ([A-Za-z0-9._] | '-')*. A text transcoded from a wide encoding is
// UTF-8 now, whatever it says; otherwise only UTF-8 and its ASCII subset are read as UTF-8.
bool Checker::checkEncodingName(const char* at, std::string_view value) {
  bool valid = !value.empty() && isEncodingStart(value[0]);
  for (std::size_t i = 1; valid && i < value.size(); ++i) valid = isEncodingChar(value[i]);
  if (!valid) return fail(at, "the encoding name " + quoted(value) + " is not a valid name");
  if (!transcoded_) {
    utf8_ = equalsNoCase(value, "UTF-8") || equalsNoCase(value, "US-ASCII") ||
            equalsNoCase(value, "ASCII") || equalsNoCase(value, "UTF-16");
  }
  return true;
}

// Comment ::= '<!--' ((Char - '-') | ('-' (Char - '-')))* '-->'
bool Checker::comment() {
  p_ += 4;
  for (;;) {
    p_ = skipPlainRun(p_, '-', '-', '-');
    if (*p_ == '-') {
      if (p_[1] != '-') {
        ++p_;
        continue;
      }
      if (p_[2] == '>') {
        p_ += 3;
        return true;
      }
      return fail(p_, "a comment must not contain '--'");
    }
    if (*p_ == '\0') return fail(p_, "a comment never ends");
    if (!stepCharacter()) return false;
  }
}

// PI ::= '<?' PITarget (S (Char* - (Char* '?>' Char*)))? '?>', where PITarget is a name other
// than "xml" in any case.
bool Checker::instruction() {
  const char* const start = p_;
  p_ += 2;
  std::string_view target;
  if (!readName(&target, "a processing instruction's target")) return false;
  if (equalsNoCase(target, "XML")) {
    if (target == "xml") return fail(start, "the XML declaration must come first in the text");
    return fail(start, "the processing instruction target " + quoted(target) +
                           " is reserved: no target may be 'xml' in any case");
  }
  if (skipKeyword("?>")) return true;
  if (*p_ == '>') return fail(p_, "a processing instruction ends with '?>', not '>'");
  if (!requireSpace("a processing instruction's target")) return false;
  for (;;) {
    p_ = skipPlainRun(p_, '?', '?', '?');
    if (*p_ == '?') {
      if (p_[1] == '>') {
        p_ += 2;
        return true;
      }
      ++p_;
      continue;
    }
    if (*p_ == '\0') return fail(start, "a processing instruction never ends");
    if (!stepCharacter()) return false;
  }
}

// CDSect ::= '<![CDATA[' (Char* - (Char* ']]>' Char*)) ']]>'
bool Checker::cdataSection() {
  const char* const start = p_;
  p_ += 9;
  for (;;) {
    p_ = skipPlainRun(p_, ']', ']', ']');
    if (*p_ == ']') {
      if (startsWith(p_, "]]>")) {
        p_ += 3;
        return true;
      }
      ++p_;
      continue;
    }
    if (*p_ == '\0') return fail(start, "a CDATA section never ends");
    if (!stepCharacter()) return false;
  }
}

}  // namespace wellformed
}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv
