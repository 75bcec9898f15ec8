#ifndef TOLV_DATA_DOM_XML_XMLSERIALIZER_H
#define TOLV_DATA_DOM_XML_XMLSERIALIZER_H

#include <limits>
#include <string>

#include <tolv/base/SharedPtr.h>
#include <tolv/base/Version.h>
#include <tolv/data/Export.h>
#include <tolv/data/dom/ISerializer.h>
#include <tolv/data/dom/xml/LoadReport.h>
#include <tolv/data/dom/xml/XmlNode.h>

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
 * and character references are replaced; every other entity, and an '&' that starts no
 * reference, loses its '&' ("&nbsp;" reads as "nbsp;"), and the load is then kLoadedPartly.
 * What a DOCTYPE's internal subset declares is applied, in a copy of the text that TinyXML
 * reads instead: internal entities are replaced in text and attribute values, default and
 * `#FIXED` attribute values are supplied, and values of tokenized types are normalized. No
 * external entity, external DTD or external parameter entity is ever read. An entity that
 * refers to itself or does not balance its elements is kMalformed; expansions past 100 times
 * the text's size (once past 8 MiB) are kTooLarge.
 *
 * Encodings: a text in UTF-16 or UTF-32 (little or big endian, told by its byte-order mark or
 * by the NUL bytes of its first two characters, the first ASCII) is transcoded to UTF-8
 * before TinyXML reads it, and ends at its first U+0000 character; one that is not valid in its
 * encoding is refused (kUnsupportedEncoding). TinyXML reads a transcoded text as UTF-8, and so a
 * text with neither a byte-order mark nor an XML declaration that is valid UTF-8: names, values and
 * texts are then UTF-8, and character references beyond U+00FF become UTF-8. A text that declares
 * an encoding other than UTF-8, or has neither mark nor declaration and is not valid UTF-8, is read
 * byte by byte: its strings are its bytes, and a character reference gives the one byte of its low
 * bits.
 *
 * Before TinyXML sees a text, one pass checks that it is neither nested deeper than kMaxDepth
 * elements nor carries more than kMaxAttributes attributes on one element, and a text over
 * 2 GiB is counted for kMaxLineOrColumn; such a text is refused. TinyXML always reads a copy
 * of the text that ends in NUL padding.
 *
 * Lines and columns, of nodes (XmlNode::getLine()) and in the load report alike, are counted
 * as TinyXML counts them with a tab size of 1: a column is the character's position on its
 * line, a tab counting as one.
 *
 * Every false result leaves the serializer empty, and getLoadReport() says why. Nodes share
 * ownership of their document (see XmlNode), so a tree held by a client outlives reset(), the
 * next parse and the serializer; so does every node a slot keeps, whatever happens to the
 * parse afterwards.
 *
 * Notifications fire inside parse() and parseData() while the tree is built, after TinyXML
 * has read the whole text: depth first, a node's notification and then one per attribute it
 * had when its node was made, in document order, before the node is attached to its parent.
 * What a slot may do to the serializer that fires it:
 * - reset() stops the parse: once the slot returns no further notification fires (the other
 *   slots of the firing in progress still run) and no further node is built; the call
 *   returns false, nothing is held and the report says LoadStatus::kStopped.
 * - parse() and parseData() are refused: they return false at once and change nothing, not
 *   even the report; the running parse goes on. Use another serializer to load from a slot.
 * - Destroying the serializer is noticed when the slot returns: the running call touches
 *   nothing of the destroyed object and returns false (the other slots of the firing in
 *   progress still run, and must not use the serializer).
 * - An exception passes out; the document and the tree built so far stay held, the subtree
 *   whose build was interrupted is not attached, and the report still describes the load.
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
  /**
   * Highest line and highest column a text may reach, as TinyXML counts them. TinyXML keeps
   * both in an int, which a text of 2 GiB on one line, or of as many line breaks, would carry
   * past its largest value: TinyXML then aborts on an assertion or reports nonsense. Such a
   * text is refused; texts up to 2 GiB - 1 byte never reach the limit and are not counted.
   */
  static constexpr int kMaxLineOrColumn = std::numeric_limits<int>::max();

  /// Makes an empty serializer.
  XmlSerializer();
  /// Resets, then destroys the signals.
  ~XmlSerializer() override;

  /// "tolv.data.dom.xml.tinyxml".
  std::string getName() const override;
  /// The library's own version, the one its package carries (`pkg-config --modversion tolv_data`).
  Version getVersion() const override;
  /**
   * Loads the XML file `fileName`, whose text ends at its first NUL byte (in UTF-16 or UTF-32,
   * its first NUL character), with CR LF and lone CR read as LF. False, with nothing held, when
   * it is missing, not a regular file, unreadable, not valid in its wide encoding, not
   * well-formed, without a root element or over the limits; false at once, changing nothing,
   * from a slot of this serializer.
   */
  bool parse(const std::string& fileName, bool emitSignals) override;
  /// As parse(), for the text `data` up to its first NUL byte (or NUL character), line ends
  /// as they are.
  bool parseData(const std::string& data, bool emitSignals) override;
  /**
   * As parseData(const std::string&), taking the text over: an 8-bit text is parsed in the
   * string's own buffer rather than a copy, so that a large text is held once (the string
   * grows by the 16 NUL bytes TinyXML's reading needs, where its capacity has no room for
   * them). `data` is left empty.
   */
  bool parseData(std::string&& data, bool emitSignals);
  /**
   * Releases the serializer's share of the document and of the tree, and sets the report to
   * kNothingLoaded. Called from a slot, it also stops the running parse.
   */
  void reset() override;
  /// The root node of the last successful parse, or an empty handle.
  NodePtr getDocumentNode() const override;

  /**
   * Why the last parse() or parseData() succeeded or failed, and where; kNothingLoaded
   * before the first and after reset(). A false result holds one of the failure statuses,
   * true holds kLoaded, kLoadedPartly or kNotWellFormed, which slots already see while the
   * tree is built.
   */
  const LoadReport& getLoadReport() const;

 private:
  // The tree build, the last step of a load, defined in the library's sources.
  class TreeBuild;

  bool refuse(LoadReport report);
  bool hold(LoadReport report, SharedPtr<TiXmlDocument> document, TiXmlElement* root);

  SharedPtr<XmlNode> documentNode_;
  TiXmlElement* rootElement_ = nullptr;
  SharedPtr<TiXmlDocument> document_;
  bool emitSignals_ = false;
  LoadReport report_;
  // The tree build in progress, which slots may stop or outlive; null when none runs.
  TreeBuild* treeBuild_ = nullptr;
};

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv

#endif  // TOLV_DATA_DOM_XML_XMLSERIALIZER_H
