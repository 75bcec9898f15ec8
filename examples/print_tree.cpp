// Loads an XML file and prints its tree of elements, one line per element.
#include <tolv/data/dom/xml/XmlSerializer.h>

#include <iostream>
#include <string>

namespace dom = tolv::data::dom;

namespace {

// Prints the node before its children, indented by two spaces per level, so depth 3 starts after 6
// spaces. boost::get throws if an attribute value is not text.
void printNode(const dom::INode& node, int depth) {
  std::cout << std::string(static_cast<std::size_t>(depth) * 2, ' ') << node.getName();
  for (const auto& attribute : node.getAttributes()) {
    std::cout << ' ' << attribute.first << "=\"" << boost::get<std::string>(attribute.second)
              << '"';
  }
  std::cout << '\n';
  // Recurses once per level, so stack use grows with the depth of the document.
  for (const dom::NodePtr& child : node.getNodes()) printNode(*child, depth + 1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: " << argv[0] << " FILE.xml\n";
    return 2;
  }
  dom::xml::XmlSerializer serializer;
  if (!serializer.parse(argv[1], false)) {
    std::cerr << argv[1] << ": could not be loaded\n";
    return 1;
  }
  // The root is dereferenced only after parse() has succeeded.
  printNode(*serializer.getDocumentNode(), 0);
  return 0;
}
