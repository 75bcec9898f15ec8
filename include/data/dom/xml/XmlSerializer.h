#ifndef TOLV_DATA_DOM_XML_XMLSERIALIZER_H
#define TOLV_DATA_DOM_XML_XMLSERIALIZER_H

#include <string>

#include "base/SharedPtr.h"
#include "base/Version.h"
#include "data/Export.h"
#include "data/dom/ISerializer.h"
#include "data/dom/xml/LoadReport.h"
#include "data/dom/xml/XmlNode.h"

class TiXmlDocument;
class TiXmlElement;

namespace tolv {
namespace data {
namespace dom {
namespace xml {

/**
 * Loads XML documents with TinyXML and builds a tree of XmlNode from their elements.
 *
 * The tree holds elements only: text, comments, processing instructions and the DOCTYPE are
 * passed over. Attribute values are the text TinyXML delivers: the five predefined entities
 * and character references are replaced, every other entity is kept as written. An internal
 * DTD subset is skipped, not read: entities it declares stay unexpanded and default values it
 * declares for attributes are not applied.
 *
 * Before TinyXML sees a text, one pass checks that it is neither nested deeper than kMaxDepth
 * elements nor carries more than kMaxAttributes attributes on one element; such a text is
 * refused. TinyXML always reads a copy of the text that ends in NUL padding.
 *
 * Every false result leaves the serializer empty. Nodes share ownership of their document
 * (see XmlNode), so a tree held by a client outlives reset(), the next parse and the
 * serializer. Notifications fire inside parse() and parseData(): depth first, a node's
 * notification and then one per attribute in document order, before the node is attached to
 * its parent. If a slot throws, the exception passes out; the document and the tree built so
 * far stay held, and the subtree whose build was interrupted is not attached.
 */
class TOLV_DATA_EXPORT XmlSerializer : public ISerializer {
 public:
  /**
   * Deepest element nesting accepted. TinyXML parses and deletes documents recursively,
   * about 224 bytes of stack per level, and its parse time grows with the sum of all
   * elements' depths: a text nested tens of thousands deep overflows the stack or stalls.
   * 512 levels parse, build, notify and release within a 256 KiB thread stack with room to
   * spare, and leave valid documents far more room than they use.
   */
  static constexpr int kMaxDepth = 512;
  /**
   * Most attributes accepted on one element. TinyXML compares each new attribute with all
   * earlier ones of its element, so the cost grows with the square of their number;
   * 1024 keeps the worst case linear in the input at a few hundred comparisons a byte.
   */
  static constexpr int kMaxAttributes = 1024;

  /// Makes an empty serializer.
  XmlSerializer();
  /// Resets, then destroys the signals.
  ~XmlSerializer() override;

  /// "tolv.data.dom.xml.tinyxml".
  std::string getName() const override;
  /// 0.1.0.
  Version getVersion() const override;
  /**
   * Loads the XML file `fileName`. False, with nothing held, when it is missing, not a
   * regular file, unreadable, not well-formed, without a root element or over the limits.
   */
  bool parse(const std::string& fileName, bool emitSignals) override;
  /// As parse(), for the text `data` up to its first NUL byte.
  bool parseData(const std::string& data, bool emitSignals) override;
  /// Releases the serializer's share of the document and of the tree.
  void reset() override;
  /// The root node of the last successful parse, or an empty handle.
  NodePtr getDocumentNode() const override;

  /**
   * Why the last parse() or parseData() succeeded or failed, and where; kNothingLoaded
   * before the first and after reset(). The calls themselves still answer only true or false.
   */
  const LoadReport& getLoadReport() const;

 private:
  bool load(const char* text, const char* documentName);
  void parseNode(const SharedPtr<XmlNode>& node);
  void notify(const SharedPtr<XmlNode>& node);

  SharedPtr<XmlNode> documentNode_;
  TiXmlElement* rootElement_ = nullptr;
  SharedPtr<TiXmlDocument> document_;
  bool emitSignals_ = false;
  LoadReport report_;
};

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv

#endif  // TOLV_DATA_DOM_XML_XMLSERIALIZER_H
