#ifndef TOLV_DATA_DOM_XML_PATHSELECTION_H
#define TOLV_DATA_DOM_XML_PATHSELECTION_H

#include <functional>
#include <string>

#include <tolv/data/dom/INode.h>

#include "PathParser.h"

namespace tolv {
namespace data {
namespace dom {
namespace xml {

/**
 * The elements that the steps of `path`, which must be inside the grammar, select from the
 * tree whose document node is `root` (not empty), in document order: its target (@X,
 * text()) is left to the caller. One walk at most, whatever the steps.
 */
INode::NodeList selectElements(const CompiledPath& path, const NodePtr& root);

/// Hands `take` each element that selectElements() gives, in the same order, without
/// gathering them.
void forEachSelected(const CompiledPath& path, const NodePtr& root,
                     const std::function<void(const NodePtr&)>& take);

/// `value` as a path compares and gives it: text as it is, a number in decimal (a float in
/// the shortest form that reads back as it), no value as the empty text.
std::string valueText(const INode::ValueType& value);

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv

#endif  // TOLV_DATA_DOM_XML_PATHSELECTION_H
