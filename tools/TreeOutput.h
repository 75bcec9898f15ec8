#ifndef TOLV_DATA_TOOLS_TREEOUTPUT_H
#define TOLV_DATA_TOOLS_TREEOUTPUT_H

#include <cstddef>
#include <ostream>
#include <string>

#include <tolv/data/dom/INode.h>
#include <tolv/data/dom/xml/LoadReport.h>

namespace tolv {
namespace tools {

/// How printTree() writes a tree.
struct TreeStyle {
  /// Written before every line: "FILE:" when several files are printed, else empty.
  std::string linePrefix;
  /// Element texts are written whole, not cut after kTextWidth characters.
  bool fullText = false;
};

/// Characters of an element's text shown in the tree before it is cut with "...".
constexpr std::size_t kTextWidth = 60;

/**
 * Writes `node` and its subtree, one line per node: two spaces of indent per level, the
 * name, the attributes in map order as name="value", then the element's text, if any, in
 * quotes; all escaped by escapeMarkup(). A text longer than kTextWidth characters is cut
 * there and followed by ... after its closing quote, unless the style asks for it whole.
 */
void printTree(std::ostream& out, const data::dom::INode& node, const TreeStyle& style);

/**
 * `node` and its subtree as one line of JSON, without a line end:
 * {"name": ..., "attributes": {...}, "text": ..., "children": [...]}, with "text" only where
 * the element has text. Bytes that are not valid UTF-8 become U+FFFD, so the output is valid
 * JSON whatever the document's encoding.
 */
std::string treeJson(const data::dom::INode& node);

/// `text` as a JSON string, with bytes that are not valid UTF-8 as U+FFFD.
std::string stringJson(const std::string& text);

/**
 * What --json writes of a load that failed or warns, as one line of JSON without a line end:
 * {"file": ..., "loaded": ..., "status": ..., "description": ...}, with "line" and "column"
 * where the report names a place; the status by its name (toString()). `loaded` tells a
 * warning, after which the document follows, from a failure.
 */
std::string reportJson(const std::string& file, bool loaded,
                       const data::dom::xml::LoadReport& report);

/// An attribute value as text: the text itself, a number, or the empty text for no value.
std::string valueText(const data::dom::INode::ValueType& value);

}  // namespace tools
}  // namespace tolv

#endif  // TOLV_DATA_TOOLS_TREEOUTPUT_H
