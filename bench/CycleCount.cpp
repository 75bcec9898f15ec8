// Runs one kind of load a fixed number of times, to be counted by callgrind, whose
// instruction counts do not depend on what else the machine runs:
//
//   valgrind --tool=callgrind --toggle-collect='*measured*' tolv_data_cycles MODE INPUT [ROUNDS]
//
// Only the function measured() is counted, so the modes compare directly. MODE is
//   tinyxml   TinyXML Parse + delete of the text the library hands it (the baseline)
//   prepare   the padded copy and its pre-pass
//   off, on, slots
//             parseData + reset with notifications off, on without slots, on with a slot on
//             each signal, one serializer for all rounds
//   fresh     a new serializer, parseData and destruction each round
//   tinyxml-read, read
//             the read cycle: as tinyxml and off, with a walk of the whole tree in between
//             reading every name and every attribute's name and value
//   loadfile  TinyXML LoadFile + delete of a file holding that text
//   file      parse() of a file holding the input + reset
// INPUT is attributes, text or nested (generated at 1 MB), small (one round loads each small
// document once) or a file. scripts/bench --cycles runs them all, writes their counts to a
// file of lines "INPUT MODE COUNT", and prints the ratios with
//
//   tolv_data_cycles --table FILE

#include <tinyxml.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <tolv/data/dom/xml/XmlSerializer.h>

#include "BenchInputs.h"
#include "PreparedText.h"
#include "TreeReading.h"
#include "tinyxml/TinyXmlReading.h"

namespace {

using tolv::data::dom::NodePtr;
using tolv::data::dom::xml::PreparedText;
using tolv::data::dom::xml::TinyXmlReading;
using tolv::data::dom::xml::WalkVerdict;
using tolv::data::dom::xml::XmlSerializer;

struct Document {
  std::string text;
  std::string tinyXmlText;
  std::string file;
  std::string tinyXmlFile;
};

std::vector<std::string> texts(const std::string& name) {
  constexpr std::size_t kBytes = 1u << 20;
  if (name == "attributes") return {tolv::bench::attributeHeavy(kBytes)};
  if (name == "text") return {tolv::bench::textHeavy(kBytes)};
  if (name == "nested") return {tolv::bench::nested(kBytes, 200)};
  if (name == "small") {
    std::vector<std::string> all;
    for (const auto& document : tolv::bench::smallDocuments()) all.emplace_back(document.text);
    return all;
  }
  std::ifstream in(name, std::ios::binary);
  return {std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())};
}

std::string prepared(const std::string& text) {
  PreparedText prepared;
  prepared.assign(text.data(), text.size());
  TinyXmlReading(&prepared).measure(XmlSerializer::kMaxDepth, XmlSerializer::kMaxAttributes);
  return std::string(prepared.text(), prepared.size());
}

std::string writeScratch(const std::string& text, int index, const char* kind) {
  std::string file = "/tmp/tolv_data_cycles." + std::to_string(::getpid()) + "." +
                     std::to_string(index) + "." + kind + ".xml";
  std::ofstream(file, std::ios::binary) << text;
  return file;
}

std::vector<Document> documents(const std::string& name, bool withFiles) {
  std::vector<Document> all;
  for (std::string& text : texts(name)) {
    Document document;
    document.tinyXmlText = prepared(text);
    document.text = std::move(text);
    if (withFiles) {
      const int index = static_cast<int>(all.size());
      document.file = writeScratch(document.text, index, "text");
      document.tinyXmlFile = writeScratch(document.tinyXmlText, index, "tinyxml");
    }
    all.push_back(std::move(document));
  }
  return all;
}

enum class Mode {
  kTinyXml,
  kTinyXmlRead,
  kPrepare,
  kOff,
  kRead,
  kOn,
  kSlots,
  kFresh,
  kLoadFile,
  kFile,
  kUnknown
};

Mode modeNamed(const std::string& name) {
  const std::pair<const char*, Mode> kModes[] = {{"tinyxml", Mode::kTinyXml},
                                                 {"prepare", Mode::kPrepare},
                                                 {"off", Mode::kOff},
                                                 {"on", Mode::kOn},
                                                 {"slots", Mode::kSlots},
                                                 {"fresh", Mode::kFresh},
                                                 {"loadfile", Mode::kLoadFile},
                                                 {"file", Mode::kFile},
                                                 {"tinyxml-read", Mode::kTinyXmlRead},
                                                 {"read", Mode::kRead}};
  for (const auto& [modeName, mode] : kModes) {
    if (name == modeName) return mode;
  }
  return Mode::kUnknown;
}

bool loadOnce(Mode mode, const Document& document, XmlSerializer* serializer) {
  switch (mode) {
    case Mode::kTinyXml:
    case Mode::kTinyXmlRead: {
      auto* const tinyXml = new TiXmlDocument();
      tinyXml->Parse(document.tinyXmlText.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
      const bool parsed = !tinyXml->Error();
      const bool read = mode != Mode::kTinyXmlRead ||
                        (parsed && tolv::bench::readTree(*tinyXml->RootElement()) > 0);
      delete tinyXml;
      return parsed && read;
    }
    case Mode::kPrepare: {
      PreparedText text;
      text.assign(document.text.data(), document.text.size());
      return TinyXmlReading(&text).measure(XmlSerializer::kMaxDepth,
                                           XmlSerializer::kMaxAttributes) == WalkVerdict::kReady;
    }
    case Mode::kFresh: {
      XmlSerializer fresh;
      return fresh.parseData(document.text, false);
    }
    case Mode::kLoadFile: {
      TiXmlDocument tinyXml(document.tinyXmlFile.c_str());
      return tinyXml.LoadFile(TIXML_DEFAULT_ENCODING);
    }
    case Mode::kFile: {
      const bool parsed = serializer->parse(document.file, false);
      serializer->reset();
      return parsed;
    }
    case Mode::kRead: {
      const bool parsed = serializer->parseData(document.text, false);
      const NodePtr root = serializer->getDocumentNode();
      serializer->reset();
      return parsed && tolv::bench::readTree(*root) > 0;
    }
    default: {
      const bool parsed = serializer->parseData(document.text, mode != Mode::kOff);
      serializer->reset();
      return parsed;
    }
  }
}

// The part callgrind counts. Never inlined, so that its name stays in the profile.
__attribute__((noinline)) std::size_t measured(Mode mode, const std::vector<Document>& all,
                                               int rounds, XmlSerializer* serializer) {
  std::size_t loaded = 0;
  for (int round = 0; round < rounds; ++round) {
    for (const Document& document : all) loaded += loadOnce(mode, document, serializer) ? 1u : 0u;
  }
  return loaded;
}

// The ratios of the counts in `file`, a markdown row per input in the order first named.
int printTable(const std::string& file) {
  std::ifstream in(file);
  std::vector<std::string> inputs;
  std::map<std::string, std::map<std::string, double>> counts;
  std::string input, mode;
  double count = 0;
  while (in >> input >> mode >> count) {
    if (counts.find(input) == counts.end()) inputs.push_back(input);
    counts[input][mode] = count;
  }
  if (inputs.empty()) return 1;
  std::cout << "| input | cycle off / TinyXML | new serializer / TinyXML | no slot / off |"
               " slots / off | pre-pass / TinyXML | parse() / LoadFile | read cycle / TinyXML's |\n"
               "|---|---:|---:|---:|---:|---:|---:|---:|\n"
            << std::fixed << std::setprecision(3);
  const std::pair<const char*, const char*> kRatios[] = {
      {"off", "tinyxml"},     {"fresh", "tinyxml"}, {"on", "off"},           {"slots", "off"},
      {"prepare", "tinyxml"}, {"file", "loadfile"}, {"read", "tinyxml-read"}};
  for (const std::string& name : inputs) {
    std::map<std::string, double>& of = counts[name];
    std::cout << "| " << name.substr(name.find_last_of('/') + 1) << " |";
    for (const auto& [top, bottom] : kRatios) {
      if (of[top] > 0 && of[bottom] > 0) std::cout << ' ' << of[top] / of[bottom];
      std::cout << " |";
    }
    std::cout << '\n';
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--table") return printTable(argv[2]);
  if (argc < 3) {
    std::cerr << "usage: tolv_data_cycles "
                 "tinyxml|tinyxml-read|prepare|off|read|on|slots|fresh|loadfile|file INPUT "
                 "[ROUNDS]\n";
    return 2;
  }
  const Mode mode = modeNamed(argv[1]);
  if (mode == Mode::kUnknown) {
    std::cerr << "tolv_data_cycles: unknown mode " << argv[1] << '\n';
    return 2;
  }
  const bool withFiles = mode == Mode::kLoadFile || mode == Mode::kFile;
  const std::vector<Document> all = documents(argv[2], withFiles);
  const int rounds = argc > 3 ? std::atoi(argv[3]) : 3;
  XmlSerializer serializer;
  std::size_t notified = 0;
  if (mode == Mode::kSlots) {
    serializer.connectNodeParsed([&notified](const NodePtr&) { ++notified; });
    serializer.connectAttributeParsed([&notified](const std::string&) { ++notified; });
  }
  // One round before counting, so that what is made once per process is not counted and the
  // heap is in the state the mode itself leaves it in.
  for (const Document& document : all) loadOnce(mode, document, &serializer);
  const std::size_t result = measured(mode, all, rounds, &serializer) + notified;
  for (const Document& document : all) {
    if (withFiles) {
      std::remove(document.file.c_str());
      std::remove(document.tinyXmlFile.c_str());
    }
  }
  std::cout << result << '\n';
  return 0;
}
