#ifndef TOLV_DATA_TESTS_DOM_XML_DIFFERENTIALREFERENCE_H
#define TOLV_DATA_TESTS_DOM_XML_DIFFERENTIALREFERENCE_H

// TinyXML's own document of the text the library hands TinyXML, and what the comparison
// learns from it alone: what the walk measures against what TinyXML builds, and whether
// TinyXML drops content the tree cannot hold.
#include <tinyxml.h>

#include <memory>
#include <string>

#include "PreparedText.h"
#include "tinyxml/TinyXmlReading.h"

namespace tolv {
namespace data {
namespace dom {
namespace xml {
namespace differential {

/// Fills the text TinyXML is given; false when a text in a wide encoding is not valid in it.
using Fill = bool (*)(PreparedText*, const std::string&);

/// What parseData() does with its bytes before TinyXML reads them.
bool fillAsData(PreparedText* text, const std::string& data);
/// What the serializer's file reader does with the bytes of a file.
bool fillAsFile(PreparedText* text, const std::string& data);

/// A text as TinyXML reads it on its own, and what the library must make of it.
struct Reference {
  WalkVerdict verdict = WalkVerdict::kReady;
  WalkFindings walked;  // by a walk without limits
  TiXmlDocument document;
  bool built = false;
  bool expected = false;
  // TinyXML read a copy with the internal subset's declarations applied, whose places are not
  // those the library counts in the text as written.
  bool expanded = false;
  std::string reading;  // what is wrong with the encoding TinyXML is told to read
};

/// The reference for `data` filled as `fill` does, with the walk's verdict under the
/// library's limits and its measure without them; TinyXML's document is built only up to
/// sizes TinyXML's recursion survives, counting a tab as one column as the library has it.
std::unique_ptr<Reference> makeReference(const std::string& data, Fill fill);

/// The walk stands between a text and TinyXML's recursion: it must never measure less than
/// TinyXML builds, and on a text TinyXML reads in full it must measure exactly that. Empty
/// when it does, else what each measured.
std::string checkExtent(const Reference& reference);

/// Whether TinyXML's document shows something the tree does not hold: unknown markup anywhere
/// but a DOCTYPE before the root, top-level text, or an element after the root. A comment that
/// never ends shows only in the text, so a partial load may have more causes than these.
bool showsDroppedContent(const TiXmlDocument& document);

}  // namespace differential
}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv

#endif  // TOLV_DATA_TESTS_DOM_XML_DIFFERENTIALREFERENCE_H
