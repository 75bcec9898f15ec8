// The cases of the benchmark program: raw TinyXML as the baseline, the library's load
// cycle and its parts, and the peers.
#include "BenchCases.h"

#include <tinyxml.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <tolv/data/dom/xml/XmlSerializer.h>

#include "BenchHeap.h"
#include "BenchPeers.h"
#include "PreparedText.h"
#include "tinyxml/TinyXmlReading.h"

namespace tolv {
namespace bench {
namespace {

using data::dom::NodePtr;
using data::dom::xml::PreparedText;
using data::dom::xml::TinyXmlReading;
using data::dom::xml::XmlNode;
using data::dom::xml::XmlSerializer;

// Counts the bytes of the original text for each iteration, even in cases that parse tinyXmlText,
// so that the throughputs on one input share the same measure. Call it after the loop, when
// iterations() holds the final count.
void setBytes(benchmark::State& state, const Input& input) {
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(input.text.size()));
}

// Gives null when TinyXML reports an error or finds no root element, so callers test one pointer.
// Ownership passes to the caller, who thereby decides whether the deletion falls inside or outside
// the timing.
std::unique_ptr<TiXmlDocument> tinyXmlParse(const Input& input) {
  auto document = std::make_unique<TiXmlDocument>();
  document->Parse(input.tinyXmlText.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
  if (document->Error() || document->RootElement() == nullptr) document.reset();
  return document;
}

// The baseline: TinyXML's parse of the bytes it reads inside the library, and the deletion
// of its document.
void tinyXml(benchmark::State& state, const Input& input) {
  recordHeap(state, input.text.size(), [&input]() { return tinyXmlParse(input); });
  if (!tinyXmlParse(input)) return state.SkipWithError("TinyXML cannot read this input");
  // The returned pointer is a temporary, destroyed at the end of this statement, so each iteration
  // times the deletion together with the parse.
  for (auto _ : state) benchmark::DoNotOptimize(tinyXmlParse(input));
  setBytes(state, input);
}

void tinyXmlLoadFile(benchmark::State& state, const Input& input) {
  for (auto _ : state) {
    TiXmlDocument document(input.tinyXmlFile.c_str());
    benchmark::DoNotOptimize(document.LoadFile(TIXML_DEFAULT_ENCODING));
  }
  setBytes(state, input);
}

void tinyXmlDelete(benchmark::State& state, const Input& input) {
  for (auto _ : state) {
    // The parse has to be repeated because each deletion uses up a document; pausing keeps it out
    // of the result.
    state.PauseTiming();
    std::unique_ptr<TiXmlDocument> document = tinyXmlParse(input);
    state.ResumeTiming();
    document.reset();
  }
  setBytes(state, input);
}

// The last two both pass emitSignals as true and differ only in whether slots are connected, which
// separates the cost of emitting from the cost of delivery.
enum class Notifications { kOff, kOnWithoutSlots, kOnWithSlots };

// The whole cycle a client pays for: pre-pass, TinyXML's parse, the build, and the release of
// document and tree.
void parseData(benchmark::State& state, const Input& input, Notifications notifications) {
  if (notifications == Notifications::kOff) {
    recordHeap(state, input.text.size(), [&input]() {
      // The serializer itself is the holder and lives on the heap, so the figure includes the
      // object as well as what it keeps after the load.
      auto serializer = std::make_unique<XmlSerializer>();
      serializer->parseData(input.text, false);
      return serializer;
    });
  }
  XmlSerializer serializer;
  std::size_t nodes = 0;
  std::size_t attributes = 0;
  if (notifications == Notifications::kOnWithSlots) {
    serializer.connectNodeParsed([&nodes](const NodePtr&) { ++nodes; });
    serializer.connectAttributeParsed([&attributes](const std::string&) { ++attributes; });
  }
  const bool emitSignals = notifications != Notifications::kOff;
  // Checks the input before timing starts. No reset() follows, so the first iteration parses with
  // a serializer that still holds this load, the later ones with one that was reset.
  if (!serializer.parseData(input.text, emitSignals)) {
    return state.SkipWithError("the serializer refused this input");
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(serializer.parseData(input.text, emitSignals));
    serializer.reset();
  }
  // Uses the counters after the loop, so the compiler cannot drop the increments in the slots as
  // dead work.
  benchmark::DoNotOptimize(nodes + attributes);
  setBytes(state, input);
}

// A new serializer for every document, as a caller that loads one reply and drops it does.
void parseDataFresh(benchmark::State& state, const Input& input) {
  for (auto _ : state) {
    // Construction and destruction both fall inside the timing; the destructor takes the place of
    // the reset() in parseData().
    XmlSerializer serializer;
    benchmark::DoNotOptimize(serializer.parseData(input.text, false));
  }
  setBytes(state, input);
}

void parseFile(benchmark::State& state, const Input& input) {
  XmlSerializer serializer;
  for (auto _ : state) {
    benchmark::DoNotOptimize(serializer.parse(input.file, false));
    serializer.reset();
  }
  setBytes(state, input);
}

void prepare(benchmark::State& state, const Input& input) {
  for (auto _ : state) {
    PreparedText text;
    text.assign(input.text.data(), input.text.size());
    benchmark::DoNotOptimize(
        TinyXmlReading(&text).measure(XmlSerializer::kMaxDepth, XmlSerializer::kMaxAttributes));
  }
  setBytes(state, input);
}

// Counts the node itself plus everything below it: a root with two leaf children gives 1 + 1 + 1 =
// 3. Values are looked up by name instead of taken from the map entry, so the lookup is part of
// the cost. The recursion goes as deep as the tree.
std::size_t walkTree(const NodePtr& node) {
  std::size_t visited = 1;
  for (const auto& entry : node->getAttributes()) {
    benchmark::DoNotOptimize(node->getAttributeValue(entry.first));
  }
  for (const NodePtr& child : node->getNodes()) visited += walkTree(child);
  return visited;
}

void walk(benchmark::State& state, const Input& input) {
  XmlSerializer serializer;
  serializer.parseData(input.text, false);
  const NodePtr root = serializer.getDocumentNode();
  for (auto _ : state) benchmark::DoNotOptimize(walkTree(root));
  setBytes(state, input);
}

void reset(benchmark::State& state, const Input& input) {
  XmlSerializer serializer;
  for (auto _ : state) {
    state.PauseTiming();
    // The previous reset() released what was loaded, so the document is loaded again, untimed,
    // before each timed call.
    serializer.parseData(input.text, false);
    state.ResumeTiming();
    serializer.reset();
  }
  setBytes(state, input);
}

// How fast the bytes can be looked at at all: a scan that stops at each '<'.
void scan(benchmark::State& state, const Input& input) {
  for (auto _ : state) {
    std::size_t opens = 0;
    const char* const end = input.text.data() + input.text.size();
    // memchr() gives null when no '<' is left, which ends the loop, and ++p steps past the one
    // just found. In the four bytes a<b< the hits are at 1 and 3; p then equals end, the length is
    // 0, the result is null and opens is 2.
    for (const char* p = input.text.data();
         (p = static_cast<const char*>(std::memchr(p, '<', static_cast<std::size_t>(end - p))));
         ++p) {
      ++opens;
    }
    benchmark::DoNotOptimize(opens);
  }
  setBytes(state, input);
}

// A node made over a bare element fills its attribute map from the element at once: the
// work a serializer's node does when its map is first read.
class FilledNode final : public XmlNode {
 public:
  explicit FilledNode(TiXmlElement* element) : XmlNode(element) {}
};

// Makes a new node over the same element for each iteration, so the fill repeats. The caller must
// keep the document that owns the element alive until this returns.
void fillElement(benchmark::State& state, TiXmlElement* element) {
  for (auto _ : state) {
    const FilledNode node(element);
    benchmark::DoNotOptimize(node.getAttributes().size());
  }
}

void fill(benchmark::State& state, const Input& input) {
  const std::unique_ptr<TiXmlDocument> document = tinyXmlParse(input);
  if (!document) return state.SkipWithError("TinyXML cannot read this input");
  fillElement(state, document->RootElement());
  setBytes(state, input);
}

}  // namespace

void fillSweep(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  TiXmlDocument document;
  const std::string text = manyAttributes(count);
  document.Parse(text.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
  fillElement(state, document.RootElement());
  state.SetComplexityN(count);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
}

void getNodeByName(benchmark::State& state) {
  constexpr int kChildren = 1000;
  XmlSerializer serializer;
  serializer.parseData(wideRoot(kChildren), false);
  const NodePtr root = serializer.getDocumentNode();
  // With 1000 children this is "child999", the last in document order, so a search from the front
  // passes all the others first.
  const std::string last = "child" + std::to_string(kChildren - 1);
  for (auto _ : state) benchmark::DoNotOptimize(root->getNodeByName(last));
  state.SetItemsProcessed(state.iterations() * kChildren);
}

std::vector<Case> cases() {
  using std::placeholders::_1;
  using std::placeholders::_2;
  // Rows that leave out the scope get kOnMain. The final flag is true for the two cases that call
  // PauseTiming(). The third string names the row to divide by: empty for the baseline, and
  // TinyXmlLoadFile for ParseFile, as both read a file.
  std::vector<Case> all = {
      {{"TinyXml", "TinyXML Parse + delete (baseline)", ""},
       tinyXml,
       kOnMain | kOnGrowth | kOnSmall},
      {{"Off", "parseData + reset, notifications off", "TinyXml"},
       std::bind(parseData, _1, _2, Notifications::kOff),
       kOnMain | kOnGrowth | kOnSmall},
      {{"Fresh", "a new serializer, parseData, destruction", "TinyXml"}, parseDataFresh, kOnSmall},
      {{"OnNoSlot", "notifications on, no slot connected", "TinyXml"},
       std::bind(parseData, _1, _2, Notifications::kOnWithoutSlots)},
      {{"OnSlots", "notifications on, one slot on each signal", "TinyXml"},
       std::bind(parseData, _1, _2, Notifications::kOnWithSlots)},
      {{"TinyXmlLoadFile", "TinyXML LoadFile + delete", "TinyXml"}, tinyXmlLoadFile},
      {{"ParseFile", "parse() of the file + reset (vs LoadFile)", "TinyXmlLoadFile"}, parseFile},
      {{"Prepare", "pre-pass + padded copy", "TinyXml"}, prepare, kOnMain | kOnSmall},
      {{"Walk", "walk of the built tree", "TinyXml"}, walk},
      {{"Reset", "reset() of document and tree", "TinyXml"}, reset, kOnMain, true},
      {{"TinyXmlDelete", "TinyXML document deletion alone", "TinyXml"},
       tinyXmlDelete,
       kOnMain,
       true},
      {{"Fill", "attribute map fill of the element", "TinyXml"}, fill, kOnMaxAttributes},
  };
  // Peers go in before Scan, so the scan stays the last row whichever peers were built in.
  for (const Peer& peer : peers()) all.push_back({{peer.id, peer.label, "TinyXml"}, peer.run});
  all.push_back({{"Scan", "byte scan stopping at each '<'", "TinyXml"}, scan});
  return all;
}

}  // namespace bench
}  // namespace tolv
