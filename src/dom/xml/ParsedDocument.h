#ifndef TOLV_DATA_SRC_DOM_XML_PARSEDDOCUMENT_H
#define TOLV_DATA_SRC_DOM_XML_PARSEDDOCUMENT_H

class TiXmlDocument;
class TiXmlElement;

namespace tolv {
namespace data {
namespace dom {
namespace xml {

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

#endif  // TOLV_DATA_SRC_DOM_XML_PARSEDDOCUMENT_H
