// The cycles the goals time: TinyXML's and the library's loads, with and without a walk of
// the tree, with notifications, and the floor of notifications through Boost.Signals2.
#include "GoalCycles.h"

#include <tinyxml.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

#include <tolv/data/dom/xml/XmlSerializer.h>

#include "PreparedText.h"
#include "TreeReading.h"
#include "tinyxml/TinyXmlReading.h"
#include "wellformed/WellFormedCheck.h"

namespace tolv {
namespace bench {
namespace {

using data::dom::INode;
using data::dom::ISerializer;
using data::dom::NodePtr;
using data::dom::xml::PreparedText;
using data::dom::xml::TinyXmlReading;
using data::dom::xml::XmlSerializer;

// Free functions, as a client that writes its slots so passes them: the node's handle by value.
void noOpNode(NodePtr node) { benchmark::DoNotOptimize(node); }
// Both kinds of slot take the attribute's name by const reference, so what they pass differently
// is the node's handle alone.
void noOpAttribute(const std::string& name) { benchmark::DoNotOptimize(name); }

// Wraps a slot as the serializer's connect functions do, inside a std::function.
template <class Signal, class Slot>
typename Signal::slot_type wrapped(Slot slot) {
  // The slot goes into a std::function first and that into the slot_type, so a call passes through
  // both layers and its time includes both.
  return typename Signal::slot_type(std::function<typename Signal::signature_type>(slot));
}

// Works on an XmlSerializer and on BareSignals alike, since both have the two connect functions by
// these names. kOff and kOnWithoutSlots match neither branch and connect nothing.
template <class Serializer>
void connectSlots(Serializer* serializer, Notify slots) {
  if (slots == Notify::kSlotsByValue) {
    serializer->connectNodeParsed(wrapped<ISerializer::NodeParsedSignal>(noOpNode));
    serializer->connectAttributeParsed(wrapped<ISerializer::AttributeParsedSignal>(noOpAttribute));
  } else if (slots == Notify::kSlotsByConstRef) {
    serializer->connectNodeParsed(wrapped<ISerializer::NodeParsedSignal>(
        [](const NodePtr& node) { benchmark::DoNotOptimize(node); }));
    serializer->connectAttributeParsed(wrapped<ISerializer::AttributeParsedSignal>(
        [](const std::string& name) { benchmark::DoNotOptimize(name); }));
  }
}

using AttributeMap = INode::AttributeMap;

// The maps of `element` and every element below it, each filled from a name-ordered list of
// its attributes (sorted in `sorted`, reused), as a reader's walk makes them.
void addMaps(const TiXmlElement& element, std::vector<std::unique_ptr<AttributeMap>>* maps,
             std::vector<const TiXmlAttribute*>* scratch) {
  std::vector<const TiXmlAttribute*>& sorted = *scratch;
  // One scratch vector serves the whole recursion: an element is done with it before the loop
  // below descends, and the child clears it again.
  sorted.clear();
  for (const TiXmlAttribute* a = element.FirstAttribute(); a != nullptr; a = a->Next()) {
    sorted.push_back(a);
  }
  // An element without attributes gets no map, so the maps can be fewer than the elements.
  if (!sorted.empty()) {
    // Sorts pointers, which leaves the document's own list as it was. Attributes z, a, m are
    // entered as a, m, z. The stable sort keeps equal names in document order, so try_emplace
    // would keep the first of them.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto* lhs, const auto* rhs) {
      return lhs->NameTStr() < rhs->NameTStr();
    });
    maps->push_back(std::make_unique<AttributeMap>());
    maps->back()->reserve(sorted.size());
    for (const TiXmlAttribute* a : sorted) maps->back()->try_emplace(a->NameTStr(), a->ValueStr());
  }
  for (const TiXmlElement* child = element.FirstChildElement(); child != nullptr;
       child = child->NextSiblingElement()) {
    addMaps(*child, maps, scratch);
  }
}

}  // namespace

// `read` adds up over all the cycles run on this subject and gives the walk's result a use.
struct Cycles::Subject {
  XmlSerializer serializer;
  std::size_t read = 0;
};

// The serializer's two signal types, and the calls a load of the texts fires on them.
struct Cycles::BareSignals {
  ISerializer::NodeParsedSignal nodeParsed;
  ISerializer::AttributeParsedSignal attributeParsed;
  std::vector<NodePtr> nodes;
  // Runs parallel to `nodes`: attributes[i] holds the names of nodes[i], copied beforehand so that
  // fire() does not go through the attribute maps.
  std::vector<std::vector<std::string>> attributes;

  void connectNodeParsed(const ISerializer::NodeParsedSignal::slot_type& slot) {
    nodeParsed.connect(slot);
  }
  void connectAttributeParsed(const ISerializer::AttributeParsedSignal::slot_type& slot) {
    attributeParsed.connect(slot);
  }
  // Records a node before its children. For an element a with attribute x around an element b with
  // attribute y, `nodes` becomes a, b and `attributes` becomes {x}, {y}, so fire() sends a, x, b,
  // y. The names must be added before the recursion, because back() then means a descendant's
  // list.
  void collect(const NodePtr& node) {
    nodes.push_back(node);
    attributes.emplace_back();
    for (const auto& entry : node->getAttributes()) attributes.back().push_back(entry.first);
    for (const NodePtr& child : node->getNodes()) collect(child);
  }
  void fire() {
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      nodeParsed(nodes[i]);
      for (const std::string& name : attributes[i]) attributeParsed(name);
    }
  }
};

// The texts as a load hands them to the check, made once.
struct Cycles::CheckedTexts {
  std::vector<std::unique_ptr<PreparedText>> texts;
  std::size_t faults = 0;
};

std::vector<std::unique_ptr<AttributeMap>> mapsOf(const TiXmlElement& root) {
  std::vector<std::unique_ptr<AttributeMap>> maps;
  std::vector<const TiXmlAttribute*> scratch;
  addMaps(root, &maps, &scratch);
  return maps;
}

// Defined here and not in the header, because destroying the unique_ptr members needs the complete
// Subject, BareSignals and CheckedTexts.
Cycles::Cycles() = default;
Cycles::~Cycles() = default;

Texts textsOf(std::vector<std::string> texts) {
  Texts out;
  for (std::string& text : texts) {
    PreparedText prepared;
    prepared.assign(text.data(), text.size());
    TinyXmlReading(&prepared).measure(XmlSerializer::kMaxDepth, XmlSerializer::kMaxAttributes);
    // Must follow measure(), which works on `prepared` through the pointer: this is how the
    // blanked DOCTYPE subset gets into the copy. The original is moved out last, so both lists
    // grow in step and share their indexes.
    out.tinyXml.emplace_back(prepared.text(), prepared.size());
    out.library.push_back(std::move(text));
  }
  return out;
}

// The cycle refers to `texts` and does not copy it, so the caller's Texts must outlive the cycle.
// The same holds for the cycles made below.
Cycle Cycles::tinyXml(const Texts& texts, bool read) const {
  return [&texts, read] {
    for (const std::string& text : texts.tinyXml) {
      auto* const document = new TiXmlDocument();
      document->Parse(text.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
      if (read) benchmark::DoNotOptimize(readTree(*document->RootElement()));
      delete document;
    }
  };
}

Cycle Cycles::tinyXmlWithoutPlaces(const Texts& texts) const {
  return [&texts] {
    for (const std::string& text : texts.tinyXml) {
      auto* const document = new TiXmlDocument();
      // Has to come before Parse, which takes the tab size from the document when it starts.
      document->SetTabSize(0);
      document->Parse(text.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
      delete document;
    }
  };
}

Cycle Cycles::tinyXmlWithMaps(const Texts& texts) const {
  return [&texts] {
    // Both vectors keep their capacity from one text to the next but are made anew in each cycle.
    std::vector<std::unique_ptr<AttributeMap>> maps;
    std::vector<const TiXmlAttribute*> scratch;
    for (const std::string& text : texts.tinyXml) {
      auto* const document = new TiXmlDocument();
      document->Parse(text.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
      benchmark::DoNotOptimize(readTree(*document->RootElement()));
      addMaps(*document->RootElement(), &maps, &scratch);
      delete document;
      maps.clear();
    }
  };
}

Cycle Cycles::library(const Texts& texts, LibraryLoad load) {
  // This branch loads with notifications off whatever `load.notify` says and connects no slot.
  // `root` is declared after the serializer, so it is released before the serializer is destroyed.
  if (load.newSerializer) {
    return [&texts, load] {
      for (const std::string& text : texts.library) {
        XmlSerializer serializer;
        if (!serializer.parseData(text, false)) std::abort();
        NodePtr root = serializer.getDocumentNode();
        if (load.read) benchmark::DoNotOptimize(readTree(*root));
      }
    };
  }
  // The subject has a heap block of its own, so the pointer in the cycle stays good when
  // `subjects_` grows. The cycle must not be run once this Cycles is destroyed.
  subjects_.push_back(std::make_unique<Subject>());
  Subject* const subject = subjects_.back().get();
  connectSlots(&subject->serializer, load.notify);
  // kOnWithoutSlots gives true here with nothing connected, which separates the cost of emitting
  // from that of the slots.
  const bool emitSignals = load.notify != Notify::kOff;
  return [subject, &texts, emitSignals, load] {
    for (const std::string& text : texts.library) {
      if (!subject->serializer.parseData(text, emitSignals)) std::abort();
      NodePtr root = subject->serializer.getDocumentNode();
      if (load.read) subject->read += readTree(*root);
      // `root` is still held during the reset and is released at the end of the iteration, so both
      // are timed.
      subject->serializer.reset();
    }
  };
}

Cycle Cycles::loadThenBareSignals(const Texts& texts, Notify slots) {
  signals_.push_back(std::make_unique<BareSignals>());
  BareSignals* const bare = signals_.back().get();
  connectSlots(bare, slots);
  for (const std::string& text : texts.library) {
    XmlSerializer serializer;
    if (!serializer.parseData(text, false)) std::abort();
    // This load happens while the cycle is being made and is not timed. The serializer goes at the
    // end of the iteration, while the handles collected from it stay in `bare`.
    bare->collect(serializer.getDocumentNode());
  }
  const Cycle load = library(texts, LibraryLoad{});
  return [load, bare] {
    load();
    bare->fire();
  };
}

Cycle Cycles::wellFormedCheck(const Texts& texts) {
  checked_.push_back(std::make_unique<CheckedTexts>());
  CheckedTexts* const checked = checked_.back().get();
  for (const std::string& text : texts.library) {
    checked->texts.push_back(std::make_unique<PreparedText>());
    checked->texts.back()->assign(text.data(), text.size());
  }
  return [checked, &texts] {
    for (std::size_t i = 0; i < texts.tinyXml.size(); ++i) {
      // Entry i of both lists comes from the same text, as textsOf() fills them in step. The tally
      // gives the check's result a use.
      checked->faults += data::dom::xml::checkWellFormed(*checked->texts[i]).found() ? 1u : 0u;
      auto* const document = new TiXmlDocument();
      document->Parse(texts.tinyXml[i].c_str(), nullptr, TIXML_DEFAULT_ENCODING);
      delete document;
    }
  };
}

}  // namespace bench
}  // namespace tolv
