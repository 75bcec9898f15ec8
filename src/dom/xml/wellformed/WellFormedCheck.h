#ifndef TOLV_DATA_SRC_DOM_XML_WELLFORMED_WELLFORMEDCHECK_H
#define TOLV_DATA_SRC_DOM_XML_WELLFORMED_WELLFORMEDCHECK_H

#include <cstddef>
#include <string>

#include "PreparedText.h"

namespace tolv {
namespace data {
namespace dom {
namespace xml {

/// The first place where a text breaks XML's rules, and the rule in a user's words.
struct WellFormedFault {
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  /// The offset in the text of the first character that breaks a rule, or kNone.
  std::size_t offset = kNone;
  /// What rule it breaks, for a person; empty where the text keeps them all.
  std::string description;
  /// The check read the whole text: false where it stopped for want of room, which finds no
  /// fault either.
  bool complete = true;
  /// Where the root element's start tag begins, in a text the check found keeping the rules.
  std::size_t rootOffset = kNone;

  bool found() const { return offset != kNone; }
  /// The text keeps XML's rules, as far as the check reads them.
  bool wellFormed() const { return complete && !found(); }
};

/**
 * Checks the text against the well-formedness constraints and the grammar of XML 1.0 (fifth
 * edition), or of XML 1.1 where its declaration names version 1.1: characters, names, the XML
 * declaration, comments, processing instructions, CDATA sections, tags, attributes,
 * references, the DOCTYPE and the declarations of its internal subset, and what may stand
 * around the root element. What needs an external DTD or external entities is not checked.
 * A text in an encoding other than UTF-8 (declared, as TinyXML then reads it byte by byte)
 * has its bytes from 0x80 up taken as characters that may stand anywhere a name or text may.
 * One pass, with the plain runs of text and values crossed 16 bytes at a time; call before
 * the walk, which blanks the internal subset.
 */
WellFormedFault checkWellFormed(const PreparedText& text);

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv

#endif  // TOLV_DATA_SRC_DOM_XML_WELLFORMED_WELLFORMEDCHECK_H
