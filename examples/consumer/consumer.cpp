// The smallest client of an installed tolv_data: loads the XML file named on the command line,
// counting nodes through the node notification, and prints what it found.
#include <tolv/data/dom/xml/XmlSerializer.h>

#include <iostream>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: " << argv[0] << " FILE.xml\n";
    return 2;
  }
  tolv::data::dom::xml::XmlSerializer serializer;
  int nodes = 0;
  serializer.connectNodeParsed([&nodes](const tolv::data::dom::NodePtr&) { ++nodes; });
  if (!serializer.parse(argv[1], true)) {
    std::cerr << argv[1] << ": could not be loaded\n";
    return 1;
  }
  std::cout << serializer.getName() << ": root " << serializer.getDocumentNode()->getName() << ", "
            << nodes << " nodes\n";
  return 0;
}
