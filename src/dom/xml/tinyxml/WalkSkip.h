#ifndef TOLV_DATA_SRC_DOM_XML_TINYXML_WALKSKIP_H
#define TOLV_DATA_SRC_DOM_XML_TINYXML_WALKSKIP_H

#include "PreparedText.h"

namespace tolv {
namespace data {
namespace dom {
namespace xml {

/**
 * Whether the walk before TinyXML's parse can be left out for `text`, which neither a walk
 * with these limits could refuse nor TinyXML read otherwise than after a walk. Only short
 * texts are counted; for any other the answer is false.
 */
bool walkCannotRefuse(const PreparedText& text, int maxDepth, int maxAttributes);

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv

#endif  // TOLV_DATA_SRC_DOM_XML_TINYXML_WALKSKIP_H
