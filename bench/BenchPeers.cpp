/*
 * Loads an input with each XML library that the build switched on by macro, under the same
 * procedure as the TinyXML baseline. Each reader wraps its library in a callable that returns an
 * owning pointer, null on failure, and hands it to runPeer(), which records the heap, tries the
 * input once and then times load and release together. peers() lists the readers that were
 * compiled in.
 */
#include "BenchPeers.h"

#include <memory>
#include <sstream>

#include "BenchHeap.h"

#ifdef TOLV_DATA_BENCH_TINYXML2
#include <tinyxml2.h>
#endif
#ifdef TOLV_DATA_BENCH_PUGIXML
#include <pugixml.hpp>
#endif
#ifdef TOLV_DATA_BENCH_LIBXML2
#include <libxml/parser.h>
#include <libxml/tree.h>
#endif
#ifdef TOLV_DATA_BENCH_PROPERTY_TREE
#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>
#endif

namespace tolv {
namespace bench {
namespace {

// Each peer parses the input as given, including what it does with a DOCTYPE, and every
// iteration ends with the release of its tree, as the baseline's does.
template <class Load>
void runPeer(benchmark::State& state, const Input& input, Load load) {
  recordHeap(state, input.text.size(), load);
  if (!load()) {
    state.SkipWithError("the peer could not read this input");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(load());
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(input.text.size()));
}

#ifdef TOLV_DATA_BENCH_TINYXML2
void tinyXml2(benchmark::State& state, const Input& input) {
  runPeer(state, input, [&input]() {
    auto document = std::make_unique<tinyxml2::XMLDocument>();
    if (document->Parse(input.text.data(), input.text.size()) != tinyxml2::XML_SUCCESS) {
      document.reset();
    }
    return document;
  });
}
#endif

#ifdef TOLV_DATA_BENCH_PUGIXML
void pugiXml(benchmark::State& state, const Input& input) {
  runPeer(state, input, [&input]() {
    auto document = std::make_unique<pugi::xml_document>();
    // load_buffer() parses a private copy, so the input stays unchanged for the next iteration.
    if (!document->load_buffer(input.text.data(), input.text.size())) document.reset();
    return document;
  });
}
#endif

#ifdef TOLV_DATA_BENCH_LIBXML2
// Lets unique_ptr release a libxml2 tree with the library's own function. It is not called for
// null, which is what xmlReadMemory() gives on failure.
struct XmlDocFree {
  void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};

void libXml2(benchmark::State& state, const Input& input) {
  runPeer(state, input, [&input]() {
    // The size is passed as an int, so the input must stay below 2 GB. Errors show only as a null
    // result, since the flags silence the messages.
    return std::unique_ptr<xmlDoc, XmlDocFree>(
        xmlReadMemory(input.text.data(), static_cast<int>(input.text.size()), "input.xml", nullptr,
                      XML_PARSE_NONET | XML_PARSE_HUGE | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
  });
}
#endif

#ifdef TOLV_DATA_BENCH_PROPERTY_TREE
void propertyTree(benchmark::State& state, const Input& input) {
  runPeer(state, input, [&input]() {
    auto tree = std::make_unique<boost::property_tree::ptree>();
    // read_xml() reports failure by throwing; turning that into null gives runPeer() the one sign
    // it tests. The copy of the text into the stream is timed as part of the load.
    try {
      std::istringstream stream(input.text);
      boost::property_tree::read_xml(stream, *tree);
    } catch (const boost::property_tree::ptree_error&) {
      tree.reset();
    }
    return tree;
  });
}
#endif

}  // namespace

// The order here is the order of the rows that cases() makes of them.
std::vector<Peer> peers() {
  std::vector<Peer> found;
#ifdef TOLV_DATA_BENCH_PROPERTY_TREE
  found.push_back({"PropertyTree", "Boost.PropertyTree read_xml", &propertyTree});
#endif
#ifdef TOLV_DATA_BENCH_LIBXML2
  found.push_back({"LibXml2", "libxml2 xmlReadMemory + xmlFreeDoc", &libXml2});
#endif
#ifdef TOLV_DATA_BENCH_TINYXML2
  found.push_back({"TinyXml2", "tinyxml2 Parse + delete", &tinyXml2});
#endif
#ifdef TOLV_DATA_BENCH_PUGIXML
  found.push_back({"PugiXml", "pugixml load_buffer + delete", &pugiXml});
#endif
  return found;
}

}  // namespace bench
}  // namespace tolv
