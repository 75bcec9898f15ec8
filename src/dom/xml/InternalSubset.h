#ifndef TOLV_DATA_SRC_DOM_XML_INTERNALSUBSET_H
#define TOLV_DATA_SRC_DOM_XML_INTERNALSUBSET_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tolv {
namespace data {
namespace dom {
namespace xml {

/// A general entity as its declaration gives it.
struct EntityDeclaration {
  /// The replacement text of an internal entity: the literal with its character references
  /// to ASCII characters and its parameter-entity references resolved. A reference to a
  /// character beyond ASCII stays as written, so that TinyXML reads it as in any other text;
  /// general entity references stay too, and are replaced where the entity is used.
  std::string replacement;
  /// Declared with a system or public identifier: its text is never read.
  bool external = false;
};

/// An attribute as an attribute-list declaration gives it.
struct AttributeDeclaration {
  std::string name;
  /// Declared with a type other than CDATA: its values are normalized further.
  bool tokenized = false;
  /// Declared with a default or #FIXED value, which elements without it are given.
  bool hasValue = false;
  /// That value as written between its quotes, references unresolved.
  std::string value;
};

/**
 * The declarations of a document's internal DTD subset that change its tree: general entities
 * and attribute lists. Parameter entities declared in the subset are replaced where the
 * subset refers to them, so the declarations they hold count. The first declaration of an
 * entity, and of an attribute of an element, binds. Nothing outside the text is read: after a
 * reference to a parameter entity that is external or undeclared, later entity and
 * attribute-list declarations are not applied, as what that entity holds might override them.
 */
class InternalSubset {
 public:
  static constexpr std::size_t kNever = static_cast<std::size_t>(-1);
  /// A text's declarations and its entities may grow it to this factor of its size, once past
  /// kFreeGrowth bytes; beyond, it is refused.
  static constexpr std::size_t kGrowthFactor = 100;
  static constexpr std::size_t kFreeGrowth = std::size_t{8} << 20;

  /**
   * Reads the DOCTYPE that stands in the prolog of the `size` bytes of `text`, if any. False
   * when there is none; otherwise bodyStart() is just past it, or kNever where it never ends.
   * Only the prolog is looked at before a DOCTYPE is found.
   */
  bool read(const char* text, std::size_t size);

  /// The general entity `name`, or null where nothing applied declares it.
  const EntityDeclaration* entity(std::string_view name) const;
  /// The attributes declared for the element `name`, or null where none changes a value.
  const std::vector<AttributeDeclaration>* attributesOf(std::string_view name) const {
    return (attributeListFilter_ & filterBit(name)) != 0 ? declaredList(name) : nullptr;
  }

  /// Whether any general entity is declared, or any attribute with a value to supply or of a
  /// tokenized type: what may change the tree.
  bool declaresAnything() const { return !entities_.empty() || !attributeLists_.empty(); }
  /// Whether any general entity is declared.
  bool declaresEntities() const { return !entities_.empty(); }
  /// The most bytes the declared values of attributes may add to one element, in a text
  /// whose subset declares no entity.
  std::size_t largestSupply() const;
  /// The DOCTYPE names an external DTD, which is not read.
  bool namesExternalDtd() const { return externalDtd_; }
  /// Just past the DOCTYPE's '>'.
  std::size_t bodyStart() const { return bodyStart_; }

  /// The first reference to a parameter entity that is not read, or kNever.
  std::size_t unreadReferenceOffset() const { return unreadOffset_; }
  /// That reference as written, "%name;".
  const std::string& unreadReference() const { return unreadReference_; }
  /// That reference names an external parameter entity; else one nothing declares.
  bool unreadIsExternal() const { return unreadIsExternal_; }
  /// Entity or attribute-list declarations came after it and were not applied.
  bool skippedDeclarations() const { return skipped_; }
  /// Parameter entities would grow the subset past kGrowthFactor times the text: reading
  /// stopped there, and the text is to be refused.
  bool exhausted() const { return exhausted_; }
  /// The parameter entity that did, "%name;", and the offset of what brought it in.
  const std::string& exhaustedBy() const { return exhaustedBy_; }
  std::size_t exhaustedOffset() const { return exhaustedOffset_; }
  /// Why the entity `name`, referred to but not replaced, is not: it is external, or nothing
  /// read declares it.
  std::string whyNotReplaced(const std::string& name) const;

 private:
  struct ParameterEntity {
    std::string replacement;
    bool external = false;
  };

  // Reads declarations from `p` up to `end` (or a ']' when `top`); references to parameter
  // entities in it are placed at `origin`, the offset of the reference that brought the text
  // in, or where they stand when reading the subset itself.
  const char* declarations(const char* p, const char* end, bool top, std::size_t origin);
  const char* entityDeclaration(const char* p, const char* end);
  const char* attributeListDeclaration(const char* p, const char* end);
  const char* parameterReference(const char* p, const char* end, std::size_t origin);
  std::string resolvedLiteral(const char* from, const char* to);
  // The one of 64 bits that stands for an element name in the filter of attribute lists: its
  // length and its first and last bytes tell most names of a text apart.
  static std::uint64_t filterBit(std::string_view name) {
    if (name.empty()) return 1;
    const std::size_t first = static_cast<unsigned char>(name.front());
    const std::size_t last = static_cast<unsigned char>(name.back());
    return std::uint64_t{1} << ((name.size() * 5 + first * 3 + last) & 63);
  }
  const std::vector<AttributeDeclaration>* declaredList(std::string_view name) const;
  bool spend(std::size_t bytes, const std::string& parameterName);
  void noteUnread(const char* reference, std::size_t length, std::size_t origin);

  const char* text_ = nullptr;
  std::map<std::string, EntityDeclaration, std::less<>> entities_;
  std::map<std::string, ParameterEntity> parameters_;
  // Only the elements with an attribute that changes a value; `declared_` keeps every
  // attribute declared, so that the first declaration binds whatever it says.
  std::map<std::string, std::vector<AttributeDeclaration>, std::less<>> attributeLists_;
  std::map<std::string, std::vector<std::string>> declared_;
  // One bit of filterBit() per element of `attributeLists_`: most tags of a text name none of
  // them, and most of those are told so without a search.
  std::uint64_t attributeListFilter_ = 0;
  std::vector<std::string> active_;
  std::size_t bodyStart_ = kNever;
  std::size_t unreadOffset_ = kNever;
  std::string unreadReference_;
  bool unreadIsExternal_ = false;
  bool externalDtd_ = false;
  bool skipped_ = false;
  // Bytes parameter entities may still bring in; the offset of the declaration or reference
  // of the subset being read.
  std::size_t budget_ = 0;
  std::size_t current_ = 0;
  bool exhausted_ = false;
  std::string exhaustedBy_;
  std::size_t exhaustedOffset_ = 0;
};

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv

#endif  // TOLV_DATA_SRC_DOM_XML_INTERNALSUBSET_H
