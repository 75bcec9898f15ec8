#ifndef TOLV_DATA_TOOLS_TREEOUTPUT_H
#define TOLV_DATA_TOOLS_TREEOUTPUT_H

#include <ostream>
#include <string>

#include "data/dom/INode.h"

namespace tolv {
namespace tools {

/**
 * Writes `node` and its subtree, one line per node: two spaces of indent per level, the
 * name, then the attributes in map order as name="value", escaped by escapeText().
 */
void printTree(std::ostream& out, const data::dom::INode& node);

/**
 * Writes `node` and its subtree as one line of JSON:
 * {"name": ..., "attributes": {...}, "children": [...]}. Bytes that are not valid UTF-8
 * become U+FFFD, so the output is valid JSON whatever the document's encoding.
 */
void printJson(std::ostream& out, const data::dom::INode& node);

/// `text` with &, <, " and control characters written as XML references.
std::string escapeText(const std::string& text);

/// An attribute value as text: the text itself, a number, or the empty text for no value.
std::string valueText(const data::dom::INode::ValueType& value);

}  // namespace tools
}  // namespace tolv

#endif  // TOLV_DATA_TOOLS_TREEOUTPUT_H
