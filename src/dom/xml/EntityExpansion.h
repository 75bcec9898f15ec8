#ifndef TOLV_DATA_SRC_DOM_XML_ENTITYEXPANSION_H
#define TOLV_DATA_SRC_DOM_XML_ENTITYEXPANSION_H

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ExpandedPlaces.h"
#include "InternalSubset.h"

namespace tolv {
namespace data {
namespace dom {
namespace xml {

/**
 * Writes the copy of a text that TinyXML reads in its place: the internal entities of its
 * subset replaced in content and in attribute values, default and fixed attribute values
 * supplied, and the values of attributes of a tokenized type normalized. The copy is written
 * so that TinyXML reads each replacement as what it stands for: markup in an entity used in
 * content is markup, and in an attribute value everything is text, with its quotes escaped.
 *
 * Before a byte is written, a first pass sizes the copy from the sizes of the entities'
 * replacement texts, each counted once: a text that would grow past kGrowthFactor times its
 * size, once past kFreeGrowth bytes, is refused without a copy being made.
 */
class EntityExpansion {
 public:
  static constexpr std::size_t kGrowthFactor = InternalSubset::kGrowthFactor;
  static constexpr std::size_t kFreeGrowth = InternalSubset::kFreeGrowth;
  /// Bytes the copy is reserved beyond its text, so that padding it needs no new buffer.
  static constexpr std::size_t kCopyPadding = 16;

  enum class Outcome { kUnchanged, kExpanded, kRefused };
  /// Why a text is refused: it would grow too large, or it is no well-formed XML.
  enum class Refusal { kTooLarge, kMalformed };

  /// For the `text` of `size` bytes, followed by 16 NUL bytes as a PreparedText is, whose
  /// DOCTYPE `subset` has read.
  EntityExpansion(const char* text, std::size_t size, const InternalSubset& subset);

  /// Writes the copy into `copy` where the text needs one, and notes its places in `places`.
  Outcome expand(std::string* copy, ExpandedPlaces* places);
  /// Why expand() refused, in words that name the entity, and the offset of the reference in
  /// the text that led there.
  Refusal refusal() const { return refusal_; }
  const std::string& refusalDescription() const { return refusalDescription_; }
  std::size_t refusalOffset() const { return refusalOffset_; }

 private:
  using OpenElements = std::vector<std::string>;
  // Where the bytes of an attribute value come from: a tag of the text, a declared default,
  // or an entity's replacement text.
  enum class ValueSource { kWritten, kDeclared, kEntity };

  void run();
  const char* content(const char* p, const char* end, OpenElements* open);
  const char* markup(const char* p, const char* end, OpenElements* open);
  const char* startTag(const char* p, const char* end, OpenElements* open);
  const char* contentReference(const char* p, const char* end, OpenElements* open);
  void supplyDefaults(const std::vector<AttributeDeclaration>& declared, const char* tag);
  void value(const char* p, const char* end, char quote, bool tokenized, ValueSource source);
  void tokenizedValue(const char* p, const char* end, char quote, ValueSource source);
  void valueBytes(const char* p, const char* end, char quote, ValueSource source);
  const char* valueReference(const char* p, const char* end, char quote, ValueSource source);
  // The entity that a reference to `name` is replaced by: one the subset declares, neither
  // predefined nor external; null for any other, whose reference stays as written.
  const EntityDeclaration* replaceable(const std::string& name) const;
  void failUnbalanced(const std::string& why);
  bool enter(const std::string& name, const char* reference);
  void leave(std::size_t savedOrigin);
  template <typename Write>
  const char* replace(const std::string& name, const char* reference, const char* semicolon,
                      const char* end, std::unordered_map<std::string, std::size_t>* sizes,
                      Write write);
  // Most bytes written are those of the text that follow the bytes still pending.
  void put(const char* p, std::size_t length) {
    if (p == pendingTo_ && pendingFrom_ != nullptr && origin_ == InternalSubset::kNever &&
        !failed_ && written_ + length <= limit_) {
      written_ += length;
      pendingTo_ += length;
      return;
    }
    putApart(p, length);
  }
  void putApart(const char* p, std::size_t length);
  void put(const char* text);
  void flush();
  void grow(std::size_t length);
  void fail(Refusal refusal, std::string description);
  std::size_t offsetOf(const char* p) const { return static_cast<std::size_t>(p - text_); }

  const char* text_;
  std::size_t size_;
  const InternalSubset& subset_;
  std::size_t limit_;
  bool counting_ = true;
  bool changed_ = false;
  bool failed_ = false;
  std::string* out_ = nullptr;
  ExpandedPlaces* places_ = nullptr;
  // Bytes of the text copied as they stand, not yet appended to the copy: null, or from
  // `pendingFrom_` to `pendingTo_`.
  const char* pendingFrom_ = nullptr;
  const char* pendingTo_ = nullptr;
  // The names of the attributes written in the start tag being copied.
  std::vector<std::string_view> present_;
  // Bytes the copy holds so far, counted or written.
  std::size_t written_ = 0;
  // While not kNever, what is written stands for the text's byte there: the outermost
  // reference being replaced, or the tag being given an attribute.
  std::size_t origin_ = InternalSubset::kNever;
  // The entities being replaced, outermost first.
  std::vector<std::string> active_;
  // Sizes of replacement texts once counted, in content and in attribute values.
  std::unordered_map<std::string, std::size_t> contentSizes_;
  std::unordered_map<std::string, std::size_t> valueSizes_;
  Refusal refusal_ = Refusal::kMalformed;
  std::string refusalDescription_;
  std::size_t refusalOffset_ = 0;
};

// Replaces the reference to the entity `name`, from `reference` to its `semicolon`: `write`
// writes its replacement text where it stands. The first pass keeps in `sizes` what each
// entity wrote and charges every reference its own length too, so that references to
// entities that write little or nothing still count: the second pass visits each of them.
template <typename Write>
const char* EntityExpansion::replace(const std::string& name, const char* reference,
                                     const char* semicolon, const char* end,
                                     std::unordered_map<std::string, std::size_t>* sizes,
                                     Write write) {
  changed_ = true;
  const std::size_t savedOrigin = origin_;
  if (!enter(name, reference)) return end;
  if (counting_) grow(static_cast<std::size_t>(semicolon + 1 - reference));
  const auto counted = sizes->find(name);
  if (counting_ && counted != sizes->end()) {
    grow(counted->second);
  } else {
    const std::size_t before = written_;
    write();
    if (counting_) (*sizes)[name] = written_ - before;
  }
  leave(savedOrigin);
  return semicolon + 1;
}

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv

#endif  // TOLV_DATA_SRC_DOM_XML_ENTITYEXPANSION_H
