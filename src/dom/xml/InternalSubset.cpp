/*
 * Finds the DOCTYPE in a text's prolog and collects from its internal subset the entities and
 * attribute lists that later lookups answer from. The parsing functions pass a cursor along: each
 * takes a position and an end and returns where reading goes on. read() starts declarations(),
 * which hands each declaration to its own function and comes back to itself through
 * parameterReference() for replacement texts. These calls share the growth budget, the stack of
 * open parameter entities and the note of the first reference left unread, after which
 * declarations are still parsed but no longer stored. read() must run before any lookup.
 */
#include "InternalSubset.h"

#include <algorithm>
#include <cstring>

#include "DtdBytes.h"

namespace tolv {
namespace data {
namespace dom {
namespace xml {
namespace {

using dtd::isSpace;
using dtd::nameEnd;
using dtd::pastMarker;
using dtd::skipSpace;
using dtd::startsWith;

// Just past the quoted literal at `p`, or `end` where it never ends.
const char* pastLiteral(const char* p, const char* end) {
  // `p` must stand on the opening quote, before `end`: that byte is what is searched for, and the
  // length would wrap if `p` were `end`.
  const void* close = std::memchr(p + 1, *p, static_cast<std::size_t>(end - p - 1));
  return close != nullptr ? static_cast<const char*>(close) + 1 : end;
}

bool isQuote(char c) { return c == '"' || c == '\''; }

// Just past the '>' that ends the declaration `p` stands in; literals may hold a '>'.
const char* pastDeclaration(const char* p, const char* end) {
  while (p < end && *p != '>') p = isQuote(*p) ? pastLiteral(p, end) : p + 1;
  return p < end ? p + 1 : end;
}

// The literals of an external identifier (SYSTEM "uri", PUBLIC "id" "uri") at `p`, if any.
const char* pastExternalId(const char* p, const char* end, bool* found) {
  const bool system = startsWith(p, end, "SYSTEM");
  // SYSTEM and PUBLIC are both six letters, hence the common step of 6 below. `found` is only ever
  // set, so the caller's initial false stands where neither keyword is here.
  if (!system && !startsWith(p, end, "PUBLIC")) return p;
  *found = true;
  p = skipSpace(p + 6, end);
  for (int literals = system ? 1 : 2; literals > 0 && p < end && isQuote(*p); --literals) {
    p = skipSpace(pastLiteral(p, end), end);
  }
  return p;
}

// Just past the ')' of the enumeration at `p`.
const char* pastEnumeration(const char* p, const char* end) {
  const void* close = std::memchr(p, ')', static_cast<std::size_t>(end - p));
  return close != nullptr ? static_cast<const char*>(close) + 1 : end;
}

// A declared type is a name, an enumeration in parentheses, or NOTATION and one.
const char* pastAttributeType(const char* p, const char* end, bool* tokenized) {
  *tokenized = true;
  if (p < end && *p == '(') return pastEnumeration(p, end);
  const char* const word = nameEnd(p, end);
  const std::string type(p, word);
  *tokenized = type != "CDATA";
  p = skipSpace(word, end);
  // Without the NOTATION case the '(' would be taken for the end of the type, and the attribute's
  // default after the list would be missed.
  return type == "NOTATION" && p < end && *p == '(' ? pastEnumeration(p, end) : p;
}

}  // namespace

bool InternalSubset::read(const char* text, std::size_t size) {
  text_ = text;
  // A text of 1000 bytes gets the free 8 MiB, as 100 times its size is only 100,000; one of
  // 1,000,000 bytes gets 100,000,000.
  budget_ = std::max(kFreeGrowth, kGrowthFactor * size);
  const char* const end = text + size;
  // A UTF-8 byte-order mark is passed over, but offsets still count from `text`, so they include
  // its three bytes.
  const char* p = startsWith(text, end, "\xEF\xBB\xBF") ? text + 3 : text;
  for (;;) {
    p = skipSpace(p, end);
    if (startsWith(p, end, "<?")) {
      p = pastMarker(p, end, "?>");
    } else if (startsWith(p, end, "<!--")) {
      p = pastMarker(p, end, "-->");
    } else {
      break;
    }
  }
  // Anything but white space, comments and processing instructions ends the search, so a text
  // without a DOCTYPE costs no more than its prolog.
  if (!startsWith(p, end, "<!DOCTYPE")) return false;
  p = skipSpace(nameEnd(skipSpace(p + 9, end), end), end);
  p = pastExternalId(p, end, &externalDtd_);
  if (p < end && *p == '[') {
    // Reading stops on the ']' , at `end`, or midway when the budget runs out; exhausted()
    // therefore has to be asked before bodyStart() is relied on.
    p = declarations(p + 1, end, true, kNever);
    if (p == end) return true;
  }
  p = pastDeclaration(p, end);
  // pastDeclaration() gives `end` both for a missing '>' and for one that is the last byte, so the
  // byte before is looked at. It exists, as "<!DOCTYPE" has been passed.
  if (p[-1] == '>') bodyStart_ = static_cast<std::size_t>(p - text);
  return true;
}

const EntityDeclaration* InternalSubset::entity(std::string_view name) const {
  const auto found = entities_.find(name);
  return found != entities_.end() ? &found->second : nullptr;
}

const std::vector<AttributeDeclaration>* InternalSubset::declaredList(std::string_view name) const {
  // Two element names can share a filter bit, so a hit in attributesOf() proves nothing until this
  // search confirms it.
  const auto found = attributeLists_.find(name);
  return found != attributeLists_.end() ? &found->second : nullptr;
}

// Each supplied attribute is written as ' name="value"'. Where no entity is declared, a quote
// in the value is written as "&quot;", an '&' at most as "&amp;" and every other byte as
// itself; a tokenized value only loses bytes. Attributes without a value supply nothing.
std::size_t InternalSubset::largestSupply() const {
  std::size_t largest = 0;
  for (const auto& list : attributeLists_) {
    std::size_t bytes = 0;
    for (const AttributeDeclaration& a : list.second) {
      if (!a.hasValue) continue;
      const auto quotes = static_cast<std::size_t>(std::count(a.value.begin(), a.value.end(), '"'));
      const auto ampersands =
          static_cast<std::size_t>(std::count(a.value.begin(), a.value.end(), '&'));
      // The last 4 are the space, the '=' and two quotes. Name x with value a"b gives 1 + 3 + 5 +
      // 4 = 13, the length of ' x="a&quot;b"'.
      bytes += a.name.size() + a.value.size() + 5 * quotes + 4 * ampersands + 4;
    }
    // An element takes its defaults from one list only, so the largest list counts, not the sum.
    largest = std::max(largest, bytes);
  }
  return largest;
}

std::string InternalSubset::whyNotReplaced(const std::string& name) const {
  const EntityDeclaration* const declared = entity(name);
  // The surest reason comes first: a declaration that was read outranks what an unread reference
  // or external DTD might have held.
  if (declared != nullptr && declared->external) {
    return "it is an external entity, and the library reads no external entity";
  }
  if (unreadOffset_ != kNever) {
    return unreadIsExternal_
               ? "nothing the library read declares it, as it reads no external entity such as " +
                     unreadReference_
               : "nothing the library read declares it, as it does not apply the declarations "
                 "after " +
                     unreadReference_ + ", which nothing in the text declares";
  }
  if (externalDtd_) return "nothing in the text declares it, and the library reads no external DTD";
  return "nothing in the text declares it";
}

const char* InternalSubset::declarations(const char* p, const char* end, bool top,
                                         std::size_t origin) {
  while (p < end && !exhausted_) {
    p = skipSpace(p, end);
    // A ']' closes only the subset itself; inside a replacement text it is passed over like any
    // stray byte.
    if (p == end || (top && *p == ']')) break;
    // Left alone in nested texts, so that it keeps the offset of the outermost reference, a place
    // in the text itself, for spend() to report.
    if (top) current_ = static_cast<std::size_t>(p - text_);
    if (startsWith(p, end, "<!--")) {
      p = pastMarker(p, end, "-->");
    } else if (startsWith(p, end, "<?")) {
      p = pastMarker(p, end, "?>");
    } else if (*p == '%') {
      p = parameterReference(p, end, origin);
    } else if (startsWith(p, end, "<!ENTITY") && isSpace(p[8])) {
      p = entityDeclaration(p, end);
    } else if (startsWith(p, end, "<!ATTLIST") && isSpace(p[9])) {
      p = attributeListDeclaration(p, end);
    } else if (*p == '<') {
      p = pastDeclaration(p, end);
    } else {
      ++p;
    }
  }
  return p;
}

const char* InternalSubset::entityDeclaration(const char* p, const char* end) {
  p = skipSpace(p + 8, end);
  // The space after '%' tells the declaration of a parameter entity from a reference such as
  // "%name;".
  const bool parameter = p + 1 < end && *p == '%' && isSpace(p[1]);
  if (parameter) p = skipSpace(p + 1, end);
  const char* const name = p;
  p = nameEnd(p, end);
  const std::string entityName(name, p);
  p = skipSpace(p, end);
  EntityDeclaration declared;
  if (p < end && isQuote(*p)) {
    const char* const close = pastLiteral(p, end);
    declared.replacement = resolvedLiteral(p + 1, close == end ? end : close - 1);
    p = close;
  } else {
    p = pastExternalId(p, end, &declared.external);
  }
  const char* const next = pastDeclaration(p, end);
  // Checked only after parsing, so the cursor moves past the declaration whether or not it is
  // applied.
  if (unreadOffset_ != kNever) {
    skipped_ = true;
  } else if (entityName.empty()) {
  } else if (parameter) {
    // emplace() leaves an existing entry as it is, which is how the first declaration binds, here
    // and for general entities below.
    parameters_.emplace(entityName,
                        ParameterEntity{std::move(declared.replacement), declared.external});
  } else if (!dtd::isPredefined(entityName)) {
    entities_.emplace(entityName, std::move(declared));
  }
  return next;
}

const char* InternalSubset::attributeListDeclaration(const char* p, const char* end) {
  p = skipSpace(p + 9, end);
  const char* const element = p;
  p = nameEnd(p, end);
  const std::string elementName(element, p);
  std::vector<AttributeDeclaration> found;
  for (;;) {
    p = skipSpace(p, end);
    const char* const name = p;
    p = nameEnd(p, end);
    // The '>' is no name, so it ends the list, as does anything else that cannot start one.
    if (p == name) break;
    AttributeDeclaration attribute;
    attribute.name.assign(name, p);
    p = skipSpace(pastAttributeType(skipSpace(p, end), end, &attribute.tokenized), end);
    if (startsWith(p, end, "#FIXED")) p = skipSpace(p + 6, end);
    // Keywords such as #IMPLIED and #REQUIRED carry no value, so `hasValue` stays false.
    if (p < end && *p == '#') {
      p = nameEnd(p + 1, end);
    } else if (p < end && isQuote(*p)) {
      const char* const close = pastLiteral(p, end);
      attribute.hasValue = true;
      attribute.value.assign(p + 1, close == end ? end : close - 1);
      p = close;
    }
    found.push_back(std::move(attribute));
  }
  const char* const next = pastDeclaration(p, end);
  if (unreadOffset_ != kNever) {
    skipped_ = true;
    return next;
  }
  std::vector<std::string>& names = declared_[elementName];
  for (AttributeDeclaration& attribute : found) {
    if (std::find(names.begin(), names.end(), attribute.name) != names.end()) continue;
    // Noted even when the attribute is not stored below: after 'a CDATA #IMPLIED', a later 'a
    // CDATA "x"' for the same element must supply nothing.
    names.push_back(attribute.name);
    if (attribute.hasValue || attribute.tokenized) {
      attributeLists_[elementName].push_back(std::move(attribute));
      // Must go with every insertion into `attributeLists_`, or attributesOf() would answer null
      // for this element.
      attributeListFilter_ |= filterBit(elementName);
    }
  }
  return next;
}

// A parameter entity declared in the subset is read in place of its reference, once at a
// time: a reference to itself inside it is passed over.
const char* InternalSubset::parameterReference(const char* p, const char* end, std::size_t origin) {
  const char* const name = p + 1;
  const char* const nameStop = nameEnd(name, end);
  if (nameStop == name || nameStop == end || *nameStop != ';') return p + 1;
  const std::string entityName(name, nameStop);
  const char* const next = nameStop + 1;
  // Leaves the first unread reference as the one reported, since noteUnread() is not reached
  // again.
  if (unreadOffset_ != kNever) return next;
  const auto found = parameters_.find(entityName);
  if (found == parameters_.end() || found->second.external) {
    unreadIsExternal_ = found != parameters_.end();
    noteUnread(p, static_cast<std::size_t>(next - p), origin);
    return next;
  }
  if (std::find(active_.begin(), active_.end(), entityName) != active_.end()) return next;
  // This reference stays good while the nested declarations add parameter entities: a std::map
  // does not move its elements, and emplace() never overwrites one.
  const std::string& replacement = found->second.replacement;
  if (!spend(replacement.size(), entityName)) return next;
  active_.push_back(entityName);
  // Only at the top does `p` point into `text_`; deeper down it points into a replacement text,
  // where the subtraction would mean nothing, so the outer offset is handed on.
  declarations(replacement.data(), replacement.data() + replacement.size(), false,
               origin == kNever ? static_cast<std::size_t>(p - text_) : origin);
  active_.pop_back();
  return next;
}

// Parameter entities bring their replacement texts in again at every reference, so a few
// declarations can make more text than any memory holds: what they bring is counted.
bool InternalSubset::spend(std::size_t bytes, const std::string& parameterName) {
  // Compared before subtracting, as the unsigned budget would wrap round to a huge one.
  if (bytes <= budget_) {
    budget_ -= bytes;
    return true;
  }
  exhausted_ = true;
  exhaustedBy_ = "%" + parameterName + ";";
  // With `exhausted_` set, the loops of declarations() end at every depth.
  exhaustedOffset_ = current_;
  return false;
}

void InternalSubset::noteUnread(const char* reference, std::size_t length, std::size_t origin) {
  unreadOffset_ = origin == kNever ? static_cast<std::size_t>(reference - text_) : origin;
  unreadReference_.assign(reference, length);
}

// Character references to ASCII but NUL become their character; a parameter entity declared
// before brings in its replacement text. Others stay as written: TinyXML reads them where the
// entity is used.
std::string InternalSubset::resolvedLiteral(const char* from, const char* to) {
  std::string out;
  out.reserve(static_cast<std::size_t>(to - from));
  for (const char* p = from; p < to;) {
    const char* const semicolon = *p == '&' || *p == '%' ? dtd::referenceEnd(p, to) : nullptr;
    if (semicolon != nullptr && *p == '&' && p[1] == '#') {
      const long value = dtd::characterValue(p, semicolon);
      // What is written out is not scanned again: "&#38;#60;" becomes "&#60;", which stays a
      // reference until the entity is used, while "&#233;" is copied unchanged.
      if (value > 0 && value < 0x80) {
        out += static_cast<char>(value);
        p = semicolon + 1;
        continue;
      }
    } else if (semicolon != nullptr && *p == '%' && nameEnd(p + 1, to) == semicolon) {
      const auto found = parameters_.find(std::string(p + 1, semicolon));
      if (found != parameters_.end() && !found->second.external) {
        if (!spend(found->second.replacement.size(), found->first)) return out;
        // This text had its own references resolved when it was declared, so it is appended as it
        // is.
        out += found->second.replacement;
        p = semicolon + 1;
        continue;
      }
    }
    out += *p++;
  }
  return out;
}

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv
