#ifndef TOLV_DATA_SRC_DOM_XML_TINYXML_WALKSKIP_H
#define TOLV_DATA_SRC_DOM_XML_TINYXML_WALKSKIP_H

#include "PreparedText.h"

class TiXmlDocument;
class TiXmlElement;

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

/**
 * Whether TinyXML read the whole text into `document`, whose root is `root`, and kept none of
 * it out of the tree: the parse ended at the text's end (`end`, what Parse() returned), the
 * document holds declarations and comments, the root and comments after it, and no node
 * anywhere is unknown to TinyXML.
 */
bool nothingLeftOut(const TiXmlDocument& document, const TiXmlElement& root, const char* end);

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv

#endif  // TOLV_DATA_SRC_DOM_XML_TINYXML_WALKSKIP_H
