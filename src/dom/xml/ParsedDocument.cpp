#include "ParsedDocument.h"

#include <tinyxml.h>

namespace tolv {
namespace data {
namespace dom {
namespace xml {

// Everything the walk reports as left out shows as one of these; a document that passes
// leaves the walk nothing to report, and one that does not is walked.
// TinyXML's Parse() answers null where the text ends right after the last node it read (its
// white-space skip gives null at the end of the text) and otherwise where it stopped; with
// no error, null after the root means the text ended with the root. A comment that never
// ends also ends the text, but then it, not the root, is the last node.
bool nothingLeftOut(const TiXmlDocument& document, const TiXmlElement& root, const char* end) {
  const bool endsWithRoot = end == nullptr && document.LastChild() == &root;
  if (!endsWithRoot && (end == nullptr || *end != '\0')) return false;
  bool afterRoot = false;
  for (const TiXmlNode* node = document.FirstChild(); node != nullptr; node = node->NextSibling()) {
    const int type = node->Type();
    const bool kept = node == &root || type == TiXmlNode::TINYXML_COMMENT ||
                      (type == TiXmlNode::TINYXML_DECLARATION && !afterRoot);
    if (!kept) return false;
    afterRoot = afterRoot || node == &root;
  }
  // Depth first through the root's subtree, by the links TinyXML keeps.
  for (const TiXmlNode* node = root.FirstChild(); node != nullptr;) {
    if (node->Type() == TiXmlNode::TINYXML_UNKNOWN) return false;
    if (node->FirstChild() != nullptr) {
      node = node->FirstChild();
      continue;
    }
    while (node != &root && node->NextSibling() == nullptr) node = node->Parent();
    node = node != &root ? node->NextSibling() : nullptr;
  }
  return true;
}

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv
