#include <tolv/data/dom/xml/XmlSerializer.h>

#include <iostream>
#include <string>

namespace dom = tolv::data::dom;

// Why a load failed, and where when there is a place.
void printReport(std::ostream& out, const dom::xml::LoadReport& report) {
  out << report.status << ": " << report.description;  // status by name: "Malformed"
  if (report.line > 0) out << " at line " << report.line << ", column " << report.column;
  out << '\n';
}

// Lists the font folders of a fontconfig file: client_example /etc/fonts/fonts.conf
int main(int argc, char** argv) {
  const std::string file = argc > 1 ? argv[1] : "examples/fonts.conf";
  dom::xml::XmlSerializer serializer;

  // Follow the tree as it is built: one call per element, one per attribute.
  int elements = 0;
  int attributes = 0;
  serializer.connectNodeParsed([&elements](const dom::NodePtr&) { ++elements; });
  serializer.connectAttributeParsed([&attributes](const std::string&) { ++attributes; });
  if (!serializer.parse(file, /*emitSignals=*/true)) {
    std::cerr << file << ": ";
    printReport(std::cerr, serializer.getLoadReport());
    return 1;
  }
  std::cout << file << ": " << elements << " elements, " << attributes << " attributes\n";

  // Every <dir> below the root, in order, with its line and text; an attribute as text
  // (index 7 of ValueType), empty where the element does not have it.
  const dom::NodePtr root = serializer.getDocumentNode();
  for (const dom::NodePtr& dir : dom::getNodesByName(root, "dir")) {
    const std::string prefix = boost::get<std::string>(dir->getAttributeValue("prefix"));
    std::cout << "line " << dom::xml::getLine(dir) << ": " << dom::xml::getText(dir)
              << (prefix.empty() ? "" : " (prefix " + prefix + ")") << '\n';
  }
  // The first child of a name, or an empty handle.
  if (const dom::NodePtr cache = root->getNodeByName("cachedir")) {
    std::cout << "cache: " << dom::xml::getText(cache) << '\n';
  }

  // A text that is not well-formed: the call answers false, the report says why.
  if (!serializer.parseData("<fontconfig>\n  <dir>fonts</fontconfig>", false)) {
    std::cout << "broken text: ";
    printReport(std::cout, serializer.getLoadReport());
  }
  return 0;
}
