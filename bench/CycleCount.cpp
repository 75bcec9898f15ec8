// Runs one kind of load cycle a fixed number of times, to be counted by callgrind, whose
// instruction counts do not depend on what else the machine runs:
//
//   valgrind --tool=callgrind tolv_data_cycles MODE INPUT [ROUNDS]
//
// MODE is none (reads the input only), prepare (one pre-pass), tinyxml (one pre-pass, then
// ROUNDS TinyXML parses and deletions of the prepared text), off, on or slots (ROUNDS
// parseData and reset cycles with notifications off, on without slots, on with a slot on each
// signal). INPUT is a file or attributes, text or nested, generated at 1 MB. A cycle costs
// (off - none) / ROUNDS; TinyXML's parse costs (tinyxml - prepare) / ROUNDS.

#include <tinyxml.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "BenchInputs.h"
#include "PreparedText.h"
#include "data/dom/xml/XmlSerializer.h"

namespace {

using tolv::data::dom::NodePtr;
using tolv::data::dom::xml::PreparedText;
using tolv::data::dom::xml::XmlSerializer;

std::string input(const std::string& name) {
  constexpr std::size_t kBytes = 1u << 20;
  if (name == "attributes") return tolv::bench::attributeHeavy(kBytes);
  if (name == "text") return tolv::bench::textHeavy(kBytes);
  if (name == "nested") return tolv::bench::nested(kBytes, 200);
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string prepared(const std::string& text) {
  PreparedText prepared;
  prepared.assign(text.data(), text.size());
  prepared.check(XmlSerializer::kMaxDepth, XmlSerializer::kMaxAttributes);
  return std::string(prepared.text(), prepared.size());
}

std::size_t cycles(const std::string& mode, const std::string& text, int rounds) {
  XmlSerializer serializer;
  std::size_t notified = 0;
  if (mode == "slots") {
    serializer.connectNodeParsed([&notified](const NodePtr&) { ++notified; });
    serializer.connectAttributeParsed([&notified](const std::string&) { ++notified; });
  }
  for (int round = 0; round < rounds; ++round) {
    notified += serializer.parseData(text, mode != "off") ? 1u : 0u;
    serializer.reset();
  }
  return notified;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: tolv_data_cycles none|prepare|tinyxml|off|on|slots INPUT [ROUNDS]\n";
    return 2;
  }
  const std::string mode = argv[1];
  const std::string text = input(argv[2]);
  const int rounds = argc > 3 ? std::atoi(argv[3]) : 3;
  std::size_t result = 0;
  if (mode == "prepare") {
    result = prepared(text).size();
  } else if (mode == "tinyxml") {
    const std::string tinyXmlText = prepared(text);
    for (int round = 0; round < rounds; ++round) {
      TiXmlDocument document;
      document.Parse(tinyXmlText.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
      result += document.Error() ? 0u : 1u;
    }
  } else if (mode != "none") {
    result = cycles(mode, text, rounds);
  }
  std::cout << result << '\n';
  return 0;
}
