#include <tolv/data/dom/xml/Path.h>
#include <tolv/data/dom/xml/XmlSerializer.h>

#include <iostream>
#include <string>

namespace dom = tolv::data::dom;

// Asks a catalogue for its books with paths: path_example examples/catalog.xml
int main(int argc, char** argv) {
  const std::string file = argc > 1 ? argv[1] : "examples/catalog.xml";
  dom::xml::XmlSerializer serializer;
  if (!serializer.parse(file, /*emitSignals=*/false)) {
    std::cerr << file << ": " << serializer.getLoadReport().description << '\n';
    return 1;
  }
  const dom::NodePtr root = serializer.getDocumentNode();

  // Compiled once, a path selects from any tree, or subtree, it is given: its first step
  // is tested against the node passed in.
  const dom::xml::Path swedish("catalog/book[@lang='sv']");
  const dom::xml::Path title("book/title/text()");
  for (const dom::NodePtr& book : swedish.select(root)) {
    for (const std::string& text : title.values(book)) std::cout << "in Swedish: " << text << '\n';
  }

  // A path that ends in @X or text() gives the value of each match that has one.
  for (const std::string& year : dom::xml::Path("//book/year/text()").values(root)) {
    std::cout << "year: " << year << '\n';
  }
  // For one use, the free function.
  std::cout << "shelves: " << dom::xml::select(root, "//shelf").size() << '\n';

  // A path outside the grammar selects nothing and says why, and where.
  const dom::xml::Path last("catalog/book[last()]");
  if (!last.valid()) {
    std::cout << "not a path: " << last.error() << ", at offset " << last.errorOffset() << '\n';
  }
  return 0;
}
