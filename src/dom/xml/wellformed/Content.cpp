#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_set>
#include <utility>
#include <vector>

#include "Checker.h"

// element ::= EmptyElemTag | STag content ETag, read without recursion: the names of the open
// elements stand on a stack, which their end tags must match.

namespace tolv {
namespace data {
namespace dom {
namespace xml {
namespace wellformed {
namespace {

// Up to this many attributes are compared pair by pair; more are sorted first.
constexpr std::size_t kComparedPairwise = 16;

}  // namespace

bool Checker::element() {
  bool empty = false;
  if (!startTag(&empty)) return false;
  while (!openElements_.empty()) {
    if (!characterData()) return false;
    // A start tag with an ASCII name is the commonest turn, and goes first, straight to the
    // loops that read the common tag.
    const bool read = *p_ == '<' && isAsciiNameStart(static_cast<unsigned char>(p_[1]))
                          ? (fastStartTag(&empty) ? !fault_.found() : startTag(&empty))
                          : otherContent(&empty);
    if (!read) return false;
  }
  return true;
}

// Whatever else may stand at the '<' or '&' that ends a run of text.
bool Checker::otherContent(bool* empty) {
  if (*p_ == '&') return readReference(ReferenceSite::kContent);
  if (*p_ == '\0') {
    return fail(p_, "the element " + quoted(openElements_.back().view()) + " is never closed");
  }
  if (p_[1] == '/') return endTag();
  if (startsWith(p_, "<!--")) return comment();
  if (startsWith(p_, "<![CDATA[")) return cdataSection();
  if (p_[1] == '?') return instruction();
  if (p_[1] == '!') {
    return fail(p_, "'<!' inside an element must start a comment or a CDATA section");
  }
  return startTag(empty);
}

// STag ::= '<' Name (S Attribute)* S? '>', EmptyElemTag the same with '/>'.
bool Checker::startTag(bool* empty) {
  if (fastStartTag(empty)) return !fault_.found();
  ++p_;
  if (!isNameStartAt(p_) && static_cast<unsigned char>(*p_) < 0x80) {
    return fail(p_ - 1, "'<' must start a tag, or be written &lt;");
  }
  std::string_view name;
  if (!readName(&name, "an element name")) return false;
  clearAttributes();
  for (;;) {
    const bool spaced = skipSpace();
    if (*p_ == '>') {
      ++p_;
      *empty = false;
      openElements_.push(nameRef(name));
      break;
    }
    if (*p_ == '/') {
      if (p_[1] != '>') return fail(p_, "'/' in a start tag must be followed by '>'");
      p_ += 2;
      *empty = true;
      break;
    }
    if (*p_ == '\0') return fail(p_, "the start tag of " + quoted(name) + " never ends");
    if (!isNameStartAt(p_)) {
      return fail(p_, "a start tag holds its name, attributes and '>' or '/>', nothing else");
    }
    if (!spaced) return fail(p_, "attributes must be separated by white space");
    if (!attribute()) return false;
  }
  return !attributeMaybeRepeated_ || checkRepeatedAttributes();
}

// Attribute ::= Name Eq AttValue
bool Checker::attribute() {
  std::string_view name;
  if (!readName(&name, "an attribute name")) return false;
  noteAttribute(nameRef(name));
  skipSpace();
  if (*p_ != '=') return fail(p_, "the attribute " + quoted(name) + " must have '=' and a value");
  ++p_;
  skipSpace();
  if (*p_ != '"' && *p_ != '\'') {
    return fail(p_, "the value of the attribute " + quoted(name) + " must be quoted");
  }
  return attributeValue(ReferenceSite::kAttributeValue);
}

// AttValue ::= '"' ([^<&"] | Reference)* '"' | "'" ([^<&'] | Reference)* "'"
bool Checker::attributeValue(ReferenceSite site) {
  const char* const start = p_;
  const char quote = *p_++;
  for (;;) {
    p_ = skipPlainRun(p_, quote, '<', '&');
    const char c = *p_;
    if (c == quote) {
      ++p_;
      return true;
    }
    bool read = true;
    if (c == '<') {
      return fail(p_, "'<' may not stand in an attribute value: write &lt;");
    } else if (c == '&') {
      read = readReference(site);
    } else if (c == '\0') {
      return fail(start, "an attribute value never ends");
    } else {
      read = stepCharacter();
    }
    if (!read) return false;
  }
}

// No attribute name may stand twice in one tag; the first name in the tag that repeats an
// earlier one is named. A few names are compared pair by pair; many are told apart by sorting
// their hashes first, and a tag that does repeat one is then read in order against a set, so
// that no tag costs more than n log n, however many attributes it holds.
bool Checker::checkRepeatedAttributes() {
  const NameList& names = attributeNames_;
  if (names.size() > kComparedPairwise) {
    if (!keysRepeat()) return true;
    std::unordered_set<std::string_view> seen;
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (!seen.insert(names[i].view()).second) return failRepeated(names[i]);
    }
    return true;
  }
  for (std::size_t later = 1; later < names.size(); ++later) {
    for (std::size_t earlier = 0; earlier < later; ++earlier) {
      if (names[earlier] == names[later]) return failRepeated(names[later]);
    }
  }
  return true;
}

bool Checker::failRepeated(const NameRef& name) {
  return fail(name.data, "the attribute " + quoted(name.view()) + " stands twice in one start tag");
}

// Whether two of the tag's names are equal, found by sorting their hashes; only a real
// repetition sends the tag to the comparison of every pair, which names the first.
bool Checker::keysRepeat() const {
  std::vector<std::pair<std::uint64_t, std::size_t>> hashes(attributeNames_.size());
  for (std::size_t i = 0; i < hashes.size(); ++i) {
    std::uint64_t hash = 14695981039346656037u;
    for (const char c : attributeNames_[i].view()) {
      hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211u;
    }
    hashes[i] = {hash, i};
  }
  std::sort(hashes.begin(), hashes.end());
  for (std::size_t i = 1; i < hashes.size(); ++i) {
    if (hashes[i].first == hashes[i - 1].first &&
        attributeNames_[hashes[i].second] == attributeNames_[hashes[i - 1].second]) {
      return true;
    }
  }
  return false;
}

// ETag ::= '</' Name S? '>', naming the element it closes.
bool Checker::endTag() {
  if (fastEndTag()) return true;
  const char* const start = p_;
  p_ += 2;
  std::string_view name;
  if (!readName(&name, "an end tag's name")) return false;
  skipSpace();
  if (*p_ != '>') return fail(p_, "an end tag holds only its name, and ends with '>'");
  ++p_;
  if (nameRef(name) != openElements_.back()) {
    return fail(start, "the end tag " + quoted(name) + " does not match the start tag " +
                           quoted(openElements_.back().view()));
  }
  openElements_.pop();
  return true;
}

// CharData ::= [^<&]* - ([^<&]* ']]>' [^<&]*), up to the '<', '&' or NUL that ends it.
bool Checker::characterData() {
  // Most text between tags is a line end and an indent: crossed byte by byte, as it is short.
  const char* p = p_;
  while (isSpace(*p)) ++p;
  p_ = p;
  if (*p == '<') return true;
  for (;;) {
    p_ = skipPlainRun(p_, '<', '&', ']');
    const char c = *p_;
    if (c == '<' || c == '&' || c == '\0') return true;
    if (c == ']') {
      if (startsWith(p_, "]]>")) return fail(p_, "']]>' may not stand in text");
      ++p_;
      continue;
    }
    const char* const run = utf8_ ? skipUtf8Run(p_) : p_;
    if (run != p_) {
      p_ = run;
    } else if (!stepCharacter()) {
      return false;
    }
  }
}

}  // namespace wellformed
}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv
