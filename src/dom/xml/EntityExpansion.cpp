#include "EntityExpansion.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

#include "DtdBytes.h"
#include "FastPaths.h"

namespace tolv {
namespace data {
namespace dom {
namespace xml {
namespace {

using dtd::isNameStart;
using dtd::isSpace;
using dtd::nameEnd;
using dtd::skipSpace;
using dtd::startsWith;

const char* find(const char* p, const char* end, char c) {
  return static_cast<const char*>(std::memchr(p, c, static_cast<std::size_t>(end - p)));
}

#ifdef TOLV_DATA_USE_SSE2
// The first byte from `p` on that is NUL or one of `a` to `d`, 16 bytes at a time: the text
// must end in 16 NUL bytes, as a PreparedText does, for no load to pass them.
const char* firstOf(const char* p, char a, char b, char c, char d) {
  const __m128i nul = _mm_setzero_si128();
  const __m128i first = _mm_set1_epi8(a);
  const __m128i second = _mm_set1_epi8(b);
  const __m128i third = _mm_set1_epi8(c);
  const __m128i fourth = _mm_set1_epi8(d);
  for (;; p += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i stops = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(bytes, nul), _mm_cmpeq_epi8(bytes, first)),
        _mm_or_si128(_mm_cmpeq_epi8(bytes, second),
                     _mm_or_si128(_mm_cmpeq_epi8(bytes, third), _mm_cmpeq_epi8(bytes, fourth))));
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(stops));
    if (mask != 0) return p + __builtin_ctz(mask);
  }
}
#endif

// The first '<' or '&' from `p` on, or the NUL that ends the text. The text itself is padded
// (`padded`); a replacement text is not, and is searched within its bytes.
const char* nextMarkup(const char* p, bool padded) {
#ifdef TOLV_DATA_USE_SSE2
  if (padded) return firstOf(p, '<', '&', '<', '&');
#endif
  static_cast<void>(padded);
  return p + std::strcspn(p, "<&");
}

// The first '>', '&' or quote from `p` on, or the NUL that ends the text.
const char* nextInTag(const char* p, bool padded) {
#ifdef TOLV_DATA_USE_SSE2
  if (padded) return firstOf(p, '>', '&', '"', '\'');
#endif
  static_cast<void>(padded);
  return p + std::strcspn(p, ">&\"'");
}

// Just past the '>' of the start tag whose name ends at `p`, or null where the tag holds an
// '&' or is not as plain as name="value" pairs and quotes. The text and every replacement
// text end in a NUL at `end`, which stops the searches there.
const char* plainTagEnd(const char* p, const char* end, bool padded) {
  for (p = nextInTag(p, padded); p < end && *p != '>'; p = nextInTag(p, padded)) {
    if (*p == '&') return nullptr;
    const char* const close = find(p + 1, end, *p);
    if (close == nullptr || find(p + 1, close, '&') != nullptr) return nullptr;
    p = close + 1;
  }
  return p < end ? p + 1 : nullptr;
}

}  // namespace

EntityExpansion::EntityExpansion(const char* text, std::size_t size, const InternalSubset& subset)
    : text_(text),
      size_(size),
      subset_(subset),
      limit_(std::max(kFreeGrowth, kGrowthFactor * size)) {}

// A text whose subset declares attributes only grows by what they supply to each tag, which
// its size bounds: such a text needs no first pass unless that bound passes the limit.
EntityExpansion::Outcome EntityExpansion::expand(std::string* copy, ExpandedPlaces* places) {
  const bool bounded =
      !subset_.declaresEntities() && subset_.largestSupply() <= (limit_ - size_) / (size_ / 3 + 1);
  if (!bounded) {
    run();
    if (failed_) return Outcome::kRefused;
    if (!changed_) return Outcome::kUnchanged;
    copy->reserve(written_ + kCopyPadding);
  } else {
    // What the declarations supply to a text is most often a small part of it.
    copy->reserve(size_ + size_ / 16 + kCopyPadding);
  }
  counting_ = false;
  out_ = copy;
  places_ = places;
  run();
  if (failed_) return Outcome::kRefused;
  return changed_ ? Outcome::kExpanded : Outcome::kUnchanged;
}

void EntityExpansion::run() {
  written_ = 0;
  const std::size_t body = subset_.bodyStart();
  put(text_, body);
  content(text_ + body, text_ + size_, nullptr);
  flush();
}

// Content of the text (`open` null) or of an entity's replacement text, whose elements
// `open` follows.
const char* EntityExpansion::content(const char* p, const char* end, OpenElements* open) {
  // Both the text and a replacement text end in a NUL, and hold none before it.
  while (p < end && !failed_) {
    const char* const q = std::min(nextMarkup(p, open == nullptr), end);
    put(p, static_cast<std::size_t>(q - p));
    if (q == end) return end;
    p = *q == '&' ? contentReference(q, end, open) : markup(q, end, open);
  }
  return p;
}

const char* EntityExpansion::markup(const char* p, const char* end, OpenElements* open) {
  const char* marker = nullptr;
  const char* r = nullptr;
  if (p + 1 < end && isNameStart(p[1])) {
    return startTag(p, end, open);
  } else if (p + 1 < end && p[1] == '/' && open == nullptr) {
    // An end tag of the text itself is copied as it stands.
    const char* const close = find(p + 2, end, '>');
    const char* const past = close != nullptr ? close + 1 : end;
    put(p, static_cast<std::size_t>(past - p));
    return past;
  } else if (startsWith(p, end, "<!--")) {
    marker = "-->";
  } else if (startsWith(p, end, "<![CDATA[")) {
    marker = "]]>";
  } else if (startsWith(p, end, "<?")) {
    marker = "?>";
  } else if (p + 1 < end && (p[1] == '!' || p[1] == '/')) {
    marker = ">";
  } else {
    // A '<' that starts no markup, which only a character reference in an entity's literal
    // can bring: it stays text.
    open != nullptr ? put("&lt;") : put(p, 1);
    return p + 1;
  }
  r = dtd::pastMarker(p + 2, end, marker);
  const bool closed = r - p >= 2 + static_cast<std::ptrdiff_t>(std::strlen(marker)) &&
                      std::memcmp(r - std::strlen(marker), marker, std::strlen(marker)) == 0;
  if (open != nullptr && !closed) failUnbalanced("markup in it never ends");
  if (open != nullptr && closed && p[1] == '/') {
    const std::string name(p + 2, nameEnd(p + 2, end));
    if (open->empty() || open->back() != name) {
      failUnbalanced("</" + name + "> has no start tag within it");
    } else {
      open->pop_back();
    }
  }
  put(p, static_cast<std::size_t>(r - p));
  return r;
}

const char* EntityExpansion::startTag(const char* p, const char* end, OpenElements* open) {
  const char* const nameStop = nameEnd(p + 1, end);
  const std::string_view name(p + 1, static_cast<std::size_t>(nameStop - p - 1));
  const std::vector<AttributeDeclaration>* const declared = subset_.attributesOf(name);
  // Most tags have nothing to replace or supply: they are copied whole.
  const char* const plainEnd =
      declared == nullptr ? plainTagEnd(nameStop, end, open == nullptr) : nullptr;
  if (plainEnd != nullptr) {
    put(p, static_cast<std::size_t>(plainEnd - p));
    if (open != nullptr && plainEnd[-2] != '/') open->emplace_back(name);
    return plainEnd;
  }
  present_.clear();
  put(p, static_cast<std::size_t>(nameStop - p));
  for (const char* q = nameStop; !failed_;) {
    const char* const s = skipSpace(q, end);
    if (s < end && (*s == '>' || (*s == '/' && s + 1 < end && s[1] == '>'))) {
      put(q, static_cast<std::size_t>(s - q));
      if (declared != nullptr) supplyDefaults(*declared, p);
      const bool empty = *s == '/';
      put(s, empty ? 2 : 1);
      if (open != nullptr && !empty) open->emplace_back(name);
      return s + (empty ? 2 : 1);
    }
    const char* const nameEnds = nameEnd(s, end);
    const char* const equals = skipSpace(nameEnds, end);
    const char* const v = equals < end && *equals == '=' ? skipSpace(equals + 1, end) : end;
    const char* const close = v < end && (*v == '"' || *v == '\'') ? find(v + 1, end, *v) : nullptr;
    if (nameEnds == s || close == nullptr) {
      // Whatever TinyXML makes of the rest of the tag, it reads it as written.
      const char* const tagEnd = find(s, end, '>');
      if (open != nullptr && tagEnd == nullptr) failUnbalanced("a tag in it never ends");
      put(q, static_cast<std::size_t>((tagEnd != nullptr ? tagEnd + 1 : end) - q));
      return tagEnd != nullptr ? tagEnd + 1 : end;
    }
    const std::string_view attribute(s, static_cast<std::size_t>(nameEnds - s));
    bool tokenized = false;
    if (declared != nullptr) {
      for (const AttributeDeclaration& a : *declared)
        tokenized |= a.name == attribute && a.tokenized;
      present_.push_back(attribute);
    }
    put(q, static_cast<std::size_t>(v + 1 - q));
    value(v + 1, close, *v, tokenized, ValueSource::kWritten);
    put(close, 1);
    q = close + 1;
  }
  return end;
}

const EntityDeclaration* EntityExpansion::replaceable(const std::string& name) const {
  const EntityDeclaration* const entity = dtd::isPredefined(name) ? nullptr : subset_.entity(name);
  return entity != nullptr && !entity->external ? entity : nullptr;
}

const char* EntityExpansion::contentReference(const char* p, const char* end, OpenElements* open) {
  const char* const semicolon = dtd::referenceEnd(p, end);
  if (semicolon != nullptr && p[1] == '#') {
    put(p, static_cast<std::size_t>(semicolon + 1 - p));
    return semicolon + 1;
  }
  const char* const nameStop = nameEnd(p + 1, end);
  if (nameStop == p + 1 || nameStop != semicolon) {
    // An '&' that starts no reference, which only a character reference in an entity's
    // literal can bring there: it stays text. In the text TinyXML reads it as it stands.
    open != nullptr ? put("&amp;") : put(p, 1);
    return p + 1;
  }
  const std::string name(p + 1, nameStop);
  const EntityDeclaration* const entity = replaceable(name);
  if (entity == nullptr) {
    put(p, static_cast<std::size_t>(semicolon + 1 - p));
    return semicolon + 1;
  }
  return replace(name, p, semicolon, end, &contentSizes_, [&] {
    OpenElements inner;
    const std::string& text = entity->replacement;
    content(text.data(), text.data() + text.size(), &inner);
    if (!inner.empty()) failUnbalanced("<" + inner.back() + "> is not closed within it");
  });
}

bool EntityExpansion::enter(const std::string& name, const char* reference) {
  if (origin_ == InternalSubset::kNever) origin_ = offsetOf(reference);
  if (std::find(active_.begin(), active_.end(), name) != active_.end()) {
    fail(Refusal::kMalformed, "the entity reference &" + name +
                                  "; is recursive: its replacement text refers to it, "
                                  "directly or through other entities");
    return false;
  }
  active_.push_back(name);
  return true;
}

void EntityExpansion::leave(std::size_t savedOrigin) {
  active_.pop_back();
  origin_ = savedOrigin;
}

void EntityExpansion::failUnbalanced(const std::string& why) {
  fail(Refusal::kMalformed, "the replacement text of the entity &" + active_.back() +
                                "; is no balanced content: " + why);
}

// Bytes copied from the text one run after another are appended as one run, with one note
// of their place.
void EntityExpansion::putApart(const char* p, std::size_t length) {
  grow(length);
  if (counting_ || failed_) return;
  if (places_ != nullptr && origin_ == InternalSubset::kNever) {
    if (pendingFrom_ == nullptr || pendingTo_ != p) {
      flush();
      pendingFrom_ = p;
    }
    pendingTo_ = p + length;
    return;
  }
  flush();
  if (places_ != nullptr) places_->replaced(out_->size(), origin_);
  out_->append(p, length);
}

void EntityExpansion::flush() {
  if (pendingFrom_ == nullptr) return;
  places_->copied(out_->size(), offsetOf(pendingFrom_));
  out_->append(pendingFrom_, static_cast<std::size_t>(pendingTo_ - pendingFrom_));
  pendingFrom_ = nullptr;
}

void EntityExpansion::put(const char* text) { put(text, std::strlen(text)); }

void EntityExpansion::grow(std::size_t length) {
  written_ += length;
  if (written_ <= limit_ || failed_) return;
  const std::string what = active_.empty() ? std::string("supplying default attribute values")
                                           : "replacing the entity &" + active_.front() + ";";
  fail(Refusal::kTooLarge,
       what + " would grow the text past " + std::to_string(kGrowthFactor) + " times its size");
}

void EntityExpansion::fail(Refusal refusal, std::string description) {
  if (failed_) return;
  failed_ = true;
  refusal_ = refusal;
  refusalDescription_ = std::move(description);
  refusalOffset_ = origin_ != InternalSubset::kNever ? origin_ : 0;
}

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv
