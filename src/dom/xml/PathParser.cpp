#include "PathParser.h"

#include <cstring>
#include <limits>
#include <set>
#include <tuple>
#include <utility>

namespace tolv {
namespace data {
namespace dom {
namespace xml {
namespace {

const char kFilterForms[] = "a filter is [N], [@NAME] or [@NAME='VALUE']";
const char kNameOrAny[] = "expected NAME or *";

bool isLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// XML's name characters as TinyXML reads them; every byte of a multi-byte character is one.
bool startsName(unsigned char c) { return isLetter(c) || c == '_' || c == ':' || c >= 0x80; }
bool continuesName(unsigned char c) { return startsName(c) || isDigit(c) || c == '-' || c == '.'; }

// The filters without an attribute filter that repeats an earlier one: whatever is left
// when it comes has passed it already. So a node is tested by each of its attribute filters
// once, and by at most two of them that it passes for each of its attributes.
std::vector<PathFilter> withoutRepeats(const std::vector<PathFilter>& filters) {
  std::set<std::tuple<PathFilter::Kind, std::string, std::string>> seen;
  std::vector<PathFilter> kept;
  for (const PathFilter& filter : filters) {
    const bool repeat = filter.kind != PathFilter::Kind::kPosition &&
                        !seen.emplace(filter.kind, filter.attribute, filter.value).second;
    if (!repeat) kept.push_back(filter);
  }
  return kept;
}

// Reads a path by the grammar of Path.h, one character at a time, so that a failure knows
// the character where it stopped.
class PathParser {
 public:
  explicit PathParser(const std::string& path) : path_(path) {}

  bool parse(CompiledPath* path) {
    bool anyDepth = next('/') && next('/');
    for (;;) {
      PathStep step;
      step.anyDepth = anyDepth;
      if (!readStep(&step)) return false;
      step.filters = withoutRepeats(step.filters);
      path->steps.push_back(std::move(step));
      if (atEnd()) return true;
      if (nextText("/text()")) {
        path->target = CompiledPath::Target::kText;
        return atEnd() || fail("text() ends the PATH");
      }
      if (next('@') || nextText("/@")) {
        path->target = CompiledPath::Target::kAttribute;
        return readAttributeTail(&path->attribute);
      }
      if (!next('/')) return fail(peek() == '(' ? kFunctions : "expected /, //, [ or @");
      anyDepth = next('/');
    }
  }

  /// What went wrong.
  const char* why() const { return why_; }
  /// Where reading stopped: the character that leaves the grammar.
  std::size_t at() const { return at_; }

 private:
  static constexpr const char* kFunctions =
      "no function is supported but text(), at the end after an element step (A/text())";
  static constexpr const char* kTextWithoutElement =
      "text() follows an element step, as in A/text()";

  bool atEnd() const { return at_ == path_.size(); }
  unsigned char peek() const { return atEnd() ? '\0' : static_cast<unsigned char>(path_[at_]); }

  bool next(char c) {
    if (atEnd() || path_[at_] != c) return false;
    ++at_;
    return true;
  }

  bool nextText(const char* text) {
    const std::size_t length = std::strlen(text);
    if (path_.compare(at_, length, text) != 0) return false;
    at_ += length;
    return true;
  }

  bool fail(const char* why) {
    why_ = why;
    return false;
  }

  bool failAt(std::size_t at, const char* why) {
    at_ = at;
    return fail(why);
  }

  std::string readName() {
    const std::size_t begin = at_;
    if (startsName(peek())) {
      while (!atEnd() && continuesName(peek())) ++at_;
    }
    return path_.substr(begin, at_ - begin);
  }

  // The NAME of *:NAME, which holds no ':' of its own.
  std::string readLocalName() {
    const std::size_t begin = at_;
    if (startsName(peek()) && peek() != ':') {
      while (!atEnd() && continuesName(peek()) && peek() != ':') ++at_;
    }
    return path_.substr(begin, at_ - begin);
  }

  bool readStep(PathStep* step) {
    if (next('*')) {
      step->test = PathStep::NameTest::kAny;
      if (next(':')) {
        step->test = PathStep::NameTest::kAnyPrefix;
        step->name = readLocalName();
        if (step->name.empty()) return fail("expected NAME after *:");
      }
    } else {
      const std::size_t begin = at_;
      step->name = readName();
      if (step->name.empty())
        return fail(peek() == '.' ? ". and .. are not supported" : kNameOrAny);
      const std::size_t axis = step->name.find("::");
      if (axis != std::string::npos) return failAt(begin + axis, "axes (::) are not supported");
      // parse() takes "/text()" after a step; here text() stands where an element step must.
      if (step->name == "text" && path_.compare(at_, 2, "()") == 0) {
        return failAt(begin, kTextWithoutElement);
      }
    }
    if (peek() == '(') return fail(kFunctions);
    while (next('[')) {
      PathFilter filter;
      if (!readFilter(&filter)) return false;
      step->filters.push_back(std::move(filter));
    }
    return true;
  }

  bool readFilter(PathFilter* filter) {
    if (isDigit(peek())) {
      if (!readPosition(&filter->position)) return false;
    } else if (next('@')) {
      filter->attribute = readName();
      if (filter->attribute.empty()) return fail(kFilterForms);
      filter->kind = PathFilter::Kind::kHasAttribute;
      if (next('=')) {
        filter->kind = PathFilter::Kind::kAttributeEquals;
        if (!readQuoted(&filter->value)) return false;
      }
    } else {
      return fail(kFilterForms);
    }
    return next(']') || fail(kFilterForms);
  }

  bool readPosition(std::size_t* position) {
    const std::size_t begin = at_;
    const std::size_t most = std::numeric_limits<std::size_t>::max();
    std::size_t value = 0;
    for (; isDigit(peek()); ++at_) {
      const std::size_t digit = peek() - '0';
      if (value > (most - digit) / 10) return failAt(begin, "the position is too large");
      value = value * 10 + digit;
    }
    if (value == 0) return failAt(begin, "positions count from 1");
    *position = value;
    return true;
  }

  bool readQuoted(std::string* value) {
    const char quote = static_cast<char>(peek());
    if (quote != '\'' && quote != '"') return fail(kFilterForms);
    const std::size_t close = path_.find(quote, at_ + 1);
    if (close == std::string::npos) return fail("the quote is not closed");
    *value = path_.substr(at_ + 1, close - at_ - 1);
    at_ = close + 1;
    return true;
  }

  bool readAttributeTail(std::string* attribute) {
    *attribute = readName();
    if (attribute->empty()) return fail("expected NAME after @");
    return atEnd() || fail("@NAME ends the PATH");
  }

  const std::string& path_;
  std::size_t at_ = 0;
  const char* why_ = "";
};

}  // namespace

bool parsePath(const std::string& text, CompiledPath* path) {
  PathParser parser(text);
  if (parser.parse(path)) return true;
  path->error = parser.why();
  path->errorOffset = parser.at();
  return false;
}

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv
