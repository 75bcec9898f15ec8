/*
 * Parses a text by recursive descent over one read position, at_, and builds a tree of
 * CanonicalElement. Each step starts at at_ and moves it past what it took; a step that can fail
 * answers false after noting a reason, and its callers pass the false straight up. readElement
 * reads a start tag, hands the content to readContent, which calls readElement again for a child,
 * and then checks the end tag. Comments, CDATA sections and empty-element tags are not skipped or
 * translated but end the reading as errors. After a failure the root may be partly filled.
 */
#include "CanonicalForm.h"

#include <cstddef>
#include <cstdlib>

namespace tolv {
namespace tools {
namespace {

// The '/' makes a name stop early in an empty-element tag: in <b/> the name is b, and
// readAttributes then fails on the slash because it finds no name there.
bool isNameEnd(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '>' || c == '/' || c == '=';
}

// Expects a code of at most 0x10FFFF, which readReference checks before the call. The lead byte
// carries the high bits and each later byte six more: 0xE9 becomes C3 A9, and 0x20AC becomes E2 82
// AC.
void appendUtf8(unsigned long code, std::string* out) {
  if (code < 0x80) {
    *out += static_cast<char>(code);
  } else if (code < 0x800) {
    *out += static_cast<char>(0xC0 | (code >> 6));
    *out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    *out += static_cast<char>(0xE0 | (code >> 12));
    *out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | (code >> 18));
    *out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    *out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// A recursive descent over the few forms a canonical text holds; its elements nest only as
// deep as the suite's documents, a few levels.
class Reader {
 public:
  explicit Reader(const std::string& text) : text_(text) {}

  bool readDocument(CanonicalElement* root) {
    skipProlog();
    if (!readElement(root)) return false;
    // After the root only white space and processing instructions may follow, up to the last byte.
    while (at_ < text_.size()) {
      skipSpace();
      if (at_ == text_.size()) break;
      if (!skipProcessingInstruction()) return fail("content after the root element");
    }
    return true;
  }

  const std::string& error() const { return error_; }

 private:
  // Keeps the first reason and adds the current position, which may already lie past the offending
  // text. Always answers false, so that a caller can return it directly.
  bool fail(const std::string& why) {
    if (error_.empty()) error_ = why + " at byte " + std::to_string(at_);
    return false;
  }

  // Requires at_ to be no greater than the text's size, since compare throws beyond that. At the
  // very end it compares an empty rest and answers false.
  bool startsWith(const char* prefix) const {
    return text_.compare(at_, std::char_traits<char>::length(prefix), prefix) == 0;
  }

  void skipSpace() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\t' || text_[at_] == '\r'))
      ++at_;
  }

  bool skipProcessingInstruction() {
    if (!startsWith("<?")) return false;
    const std::size_t end = text_.find("?>", at_);
    // An instruction without its end takes the rest of the text, so the reader then fails for want
    // of an element or an end tag, unless the root was already complete.
    at_ = end == std::string::npos ? text_.size() : end + 2;
    return true;
  }

  // The DOCTYPE of a canonical form lists notations only, in an internal subset.
  void skipProlog() {
    for (;;) {
      skipSpace();
      if (startsWith("<!DOCTYPE")) {
        // The declarations inside the subset end in '>' themselves, so the first '>' would stop
        // too early; "]>" closes the whole subset.
        const std::size_t close = text_.find("]>", at_);
        at_ = close == std::string::npos ? text_.find('>', at_) + 1 : close + 2;
      } else if (!skipProcessingInstruction()) {
        return;
      }
    }
  }

  bool readName(std::string* name) {
    const std::size_t start = at_;
    while (at_ < text_.size() && !isNameEnd(text_[at_])) ++at_;
    *name = text_.substr(start, at_ - start);
    return !name->empty() || fail("a name expected");
  }

  // Starts with at_ on the '&' and leaves it after the ';'. For &#x41; the name is #x41, the
  // digits are 41 in base 16, and the letter A is appended.
  bool readReference(std::string* out) {
    const std::size_t end = text_.find(';', at_);
    if (end == std::string::npos) return fail("an unterminated reference");
    const std::string name = text_.substr(at_ + 1, end - at_ - 1);
    at_ = end + 1;
    static const std::map<std::string, char> kNamed{
        {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
    const auto named = kNamed.find(name);
    if (named != kNamed.end()) {
      *out += named->second;
      return true;
    }
    if (name.size() < 2 || name[0] != '#') return fail("an unknown reference &" + name + ";");
    const bool hex = name[1] == 'x';
    const std::string digits = name.substr(hex ? 2 : 1);
    char* stop = nullptr;
    const unsigned long code = std::strtoul(digits.c_str(), &stop, hex ? 16 : 10);
    // A stop that is not at the terminating zero means that strtoul met a character that is no
    // digit of the base, as in &#12z;.
    if (digits.empty() || *stop != '\0' || code > 0x10FFFF)
      return fail("a bad reference &" + name + ";");
    appendUtf8(code, out);
    return true;
  }

  // Characters up to `stop`, references replaced.
  bool readCharacters(char stop, std::string* out) {
    while (at_ < text_.size() && text_[at_] != stop) {
      if (text_[at_] == '&') {
        if (!readReference(out)) return false;
      } else {
        *out += text_[at_++];
      }
    }
    // On success at_ stands on the stop character itself, which the caller has to step over or
    // examine.
    return at_ < text_.size() || fail("the text ends inside an element");
  }

  bool readAttributes(CanonicalElement* element) {
    for (;;) {
      skipSpace();
      if (at_ >= text_.size()) return fail("the text ends inside a start tag");
      if (text_[at_] == '>') {
        ++at_;
        return true;
      }
      std::string name;
      if (!readName(&name)) return false;
      if (!startsWith("=\"")) return fail("=\" expected after " + name);
      at_ += 2;
      std::string value;
      if (!readCharacters('"', &value)) return false;
      ++at_;
      // emplace leaves an existing entry alone and answers false in second, which is how a
      // repeated name is noticed.
      if (!element->attributes.emplace(name, value).second)
        return fail("a repeated attribute " + name);
    }
  }

  bool readContent(CanonicalElement* element) {
    // A piece is opened before the first child and after each child or instruction, even when no
    // text follows, so <a>x<b></b></a> gives the pieces "x" and "".
    element->textPieces.emplace_back();
    for (;;) {
      if (!readCharacters('<', &element->textPieces.back())) return false;
      if (startsWith("</")) return true;
      if (skipProcessingInstruction()) {
        element->textPieces.emplace_back();
        continue;
      }
      element->children.emplace_back();
      // The pointer into children stays valid during the call, because the nested reading adds
      // only to the child's own vectors.
      if (!readElement(&element->children.back())) return false;
      element->textPieces.emplace_back();
    }
  }

  bool readElement(CanonicalElement* element) {
    if (!startsWith("<")) return fail("an element expected");
    ++at_;
    if (!readName(&element->name) || !readAttributes(element) || !readContent(element))
      return false;
    // readContent succeeds only in front of "</", so these two bytes are known to be there.
    at_ += 2;
    std::string endName;
    if (!readName(&endName)) return false;
    if (endName != element->name) return fail("</" + endName + "> ends <" + element->name + ">");
    skipSpace();
    if (!startsWith(">")) return fail("> expected after </" + endName);
    ++at_;
    return true;
  }

  // Held by reference, so the text must outlive the Reader.
  const std::string& text_;
  std::size_t at_ = 0;
  std::string error_;
};

}  // namespace

bool readCanonicalForm(const std::string& text, CanonicalElement* root, std::string* error) {
  Reader reader(text);
  if (reader.readDocument(root)) return true;
  *error = reader.error();
  return false;
}

}  // namespace tools
}  // namespace tolv
