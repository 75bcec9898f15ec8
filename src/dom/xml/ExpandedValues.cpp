// The attribute values of EntityExpansion: written, supplied from a declaration, normalized
// for a tokenized type, and with the entities they refer to replaced as text.
#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

#include "DtdBytes.h"
#include "EntityExpansion.h"

namespace tolv {
namespace data {
namespace dom {
namespace xml {
namespace {

using dtd::isSpace;
using dtd::nameEnd;

const char* find(const char* p, const char* end, char c) {
  return static_cast<const char*>(std::memchr(p, c, static_cast<std::size_t>(end - p)));
}

// The value of an attribute of a tokenized type, in the form written to the copy: without
// spaces at either end, and runs of them made one. A space is one written as such or as a
// character reference; other references are single characters too, kept as written.
std::string normalizedTokens(const std::string& value) {
  std::string out;
  bool pendingSpace = false;
  for (std::size_t i = 0; i < value.size();) {
    std::size_t length = 1;
    bool space = isSpace(value[i]);
    if (value.compare(i, 2, "&#") == 0) {
      const char* const reference = value.data() + i;
      const char* const semicolon = dtd::referenceEnd(reference, value.data() + value.size());
      if (semicolon != nullptr) {
        length = static_cast<std::size_t>(semicolon + 1 - reference);
        space = dtd::characterValue(reference, semicolon) == 0x20;
      }
    }
    if (space) {
      pendingSpace = !out.empty();
    } else {
      if (pendingSpace) out += ' ';
      pendingSpace = false;
      out.append(value, i, length);
    }
    i += length;
  }
  return out;
}

}  // namespace

void EntityExpansion::supplyDefaults(const std::vector<AttributeDeclaration>& declared,
                                     const char* tag) {
  const std::size_t savedOrigin = origin_;
  if (origin_ == InternalSubset::kNever) origin_ = offsetOf(tag);
  for (const AttributeDeclaration& attribute : declared) {
    if (!attribute.hasValue ||
        std::find(present_.begin(), present_.end(), attribute.name) != present_.end()) {
      continue;
    }
    changed_ = true;
    put(" ");
    put(attribute.name.data(), attribute.name.size());
    put("=\"");
    const char* const value = attribute.value.data();
    this->value(value, value + attribute.value.size(), '"', attribute.tokenized,
                ValueSource::kDeclared);
    put("\"");
  }
  origin_ = savedOrigin;
}

void EntityExpansion::value(const char* p, const char* end, char quote, bool tokenized,
                            ValueSource source) {
  if (!tokenized) return valueBytes(p, end, quote, source);
  // Only a value that holds a space or a reference can change; one that does not is written
  // as it stands, in place of the value as written as its normalized form would be.
  if (!std::any_of(p, end, [](char c) { return isSpace(c) || c == '&'; })) {
    const std::size_t savedOrigin = origin_;
    if (origin_ == InternalSubset::kNever) origin_ = offsetOf(p);
    valueBytes(p, end, quote, source);
    origin_ = savedOrigin;
    return;
  }
  changed_ = true;
  if (counting_) return valueBytes(p, end, quote, source);
  tokenizedValue(p, end, quote, source);
}

// The value is written aside, then normalized into the copy, where it stands for the value
// as written.
void EntityExpansion::tokenizedValue(const char* p, const char* end, char quote,
                                     ValueSource source) {
  flush();
  std::string aside;
  std::string* const copy = std::exchange(out_, &aside);
  ExpandedPlaces* const places = std::exchange(places_, nullptr);
  const std::size_t savedOrigin = origin_;
  if (origin_ == InternalSubset::kNever) origin_ = offsetOf(p);
  valueBytes(p, end, quote, source);
  out_ = copy;
  places_ = places;
  written_ -= aside.size();
  const std::string normalized = normalizedTokens(aside);
  put(normalized.data(), normalized.size());
  origin_ = savedOrigin;
}

void EntityExpansion::valueBytes(const char* p, const char* end, char quote, ValueSource source) {
  while (p < end && !failed_) {
    if (source == ValueSource::kWritten) {
      const char* const ampersand = find(p, end, '&');
      const char* const stop = ampersand != nullptr ? ampersand : end;
      put(p, static_cast<std::size_t>(stop - p));
      p = stop < end ? valueReference(stop, end, quote, source) : end;
      continue;
    }
    // A run of bytes that stay as they are is written at once.
    const char* run = p;
    while (run < end && *run != '&' && *run != '<' && *run != quote && !isSpace(*run)) ++run;
    if (run != p) {
      put(p, static_cast<std::size_t>(run - p));
      p = run;
      continue;
    }
    if (*p == '&') {
      p = valueReference(p, end, quote, source);
      continue;
    }
    if (*p == '<' && source == ValueSource::kEntity) {
      return fail(Refusal::kMalformed,
                  "the entity &" + active_.back() + "; puts a '<' into an attribute value");
    }
    // White space in a replacement text or a default becomes a space, as XML normalizes it.
    if (isSpace(*p)) {
      put(" ");
    } else if (*p == quote) {
      put(quote == '"' ? "&quot;" : "&apos;");
    } else {
      put(p, 1);
    }
    ++p;
  }
}

const char* EntityExpansion::valueReference(const char* p, const char* end, char quote,
                                            ValueSource source) {
  const char* const semicolon = dtd::referenceEnd(p, end);
  if (semicolon != nullptr && p[1] == '#') {
    put(p, static_cast<std::size_t>(semicolon + 1 - p));
    return semicolon + 1;
  }
  const char* const nameStop = nameEnd(p + 1, end);
  if (nameStop == p + 1 || nameStop != semicolon) {
    source == ValueSource::kWritten ? put(p, 1) : put("&amp;");
    return p + 1;
  }
  const std::string name(p + 1, nameStop);
  const EntityDeclaration* const entity = replaceable(name);
  if (entity == nullptr) {
    put(p, static_cast<std::size_t>(semicolon + 1 - p));
    return semicolon + 1;
  }
  return replace(name, p, semicolon, end, &valueSizes_, [&] {
    const std::string& text = entity->replacement;
    valueBytes(text.data(), text.data() + text.size(), quote, ValueSource::kEntity);
  });
}

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv
