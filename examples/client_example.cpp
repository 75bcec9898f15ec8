#include <tolv/data/dom/xml/XmlSerializer.h>

#include <iostream>
#include <string>

int main() {
  using tolv::data::dom::NodePtr;
  tolv::data::dom::xml::XmlSerializer serializer;

  // Follow the tree as it is built: one call per element, one per attribute.
  serializer.connectNodeParsed(
      [](const NodePtr& node) { std::cout << "node " << node->getName() << '\n'; });
  serializer.connectAttributeParsed(
      [](const std::string& name) { std::cout << "  attribute " << name << '\n'; });

  const std::string xml = "<catalog><book id='b1' lang='en'><title>Aniara</title></book></catalog>";
  if (!serializer.parseData(xml, /*emitSignals=*/true)) {
    // Why it failed, and where when there is a place.
    const auto& report = serializer.getLoadReport();
    std::cerr << "cannot load: " << report.description;
    if (report.line > 0) std::cerr << " at line " << report.line << ", column " << report.column;
    std::cerr << '\n';
    return 1;
  }

  // Walk the tree from the document node.
  const NodePtr catalog = serializer.getDocumentNode();
  const NodePtr book = catalog->getNodeByName("book");
  const auto id = book->getAttributeValue("id");  // text values, index 7 of ValueType
  std::cout << catalog->getName() << " has " << catalog->getNodes().size() << " child; book "
            << boost::get<std::string>(id) << " has " << book->getAttributes().size()
            << " attributes\n";
  // An element's own text, through the XML node behind the handle.
  std::cout << "title: " << tolv::data::dom::xml::getText(book->getNodeByName("title")) << '\n';
  return 0;
}
