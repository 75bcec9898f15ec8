#include "data/dom/xml/XmlSerializer.h"

#include <tinyxml.h>

#include <array>
#include <boost/make_shared.hpp>
#include <memory_resource>
#include <utility>
#include <vector>

#include "FileReading.h"
#include "LoadReporting.h"
#include "PreparedText.h"
#include "Transcoding.h"
#include "tinyxml/TinyXmlReading.h"
#include "tinyxml/WalkSkip.h"

namespace tolv {
namespace data {
namespace dom {
namespace xml {

// What slots did to the tree build in progress, on the stack of the parse that runs it.
// reset() and the destructor mark it, so that the parse learns of them when the slot that
// called them returns.
struct XmlSerializer::SlotEffects {
  bool stopped = false;
  bool destroyed = false;
  // Whether a signal has had a slot at some node of this build: from then on it is fired
  // without asking first, as firing one that has since lost its slots calls nothing.
  bool nodeHeard = false;
  bool attributeHeard = false;

  bool endsBuild() const { return stopped || destroyed; }
};

namespace {

// Levels of unfinished nodes the tree build keeps on the call stack, sparing most loads an
// allocation; a document nested deeper takes blocks from the heap for the rest.
constexpr std::size_t kUsualDepth = 16;

// TinyXML reads 8-bit text only: a text in UTF-16 or UTF-32 is handed to it as UTF-8. The
// place of a fault counts the characters transcoded before it.
LoadReport transcodeWide(const char* data, std::size_t size, WideEncoding encoding,
                         PreparedText* text) {
  TranscodingFault fault;
  if (transcodeToUtf8(data, size, encoding, text, &fault)) {
    return LoadReport{LoadStatus::kLoaded, {}, 0, 0};
  }
  const TinyXmlReading::Place place = TinyXmlReading(text).placeOf(fault.offset);
  return makeReport(LoadStatus::kUnsupportedEncoding, std::move(fault.description), place.line,
                    place.column);
}

// A slot may destroy the serializer, and with it the signal that is firing, which
// Boost.Signals2 still uses after the slot returns. A share of the signal's state, taken
// through its protected lock_pimpl() as Boost's own weak signals do, keeps that alive.
template <class Signal>
boost::shared_ptr<void> shareState(const Signal& signal) {
  struct Access : Signal {
    static boost::shared_ptr<void> of(const Signal& s) { return (s.*&Access::lock_pimpl)(); }
  };
  return Access::of(signal);
}

// The first element among `node` and the siblings after it, or null. TinyXML's
// FirstChildElement() and NextSiblingElement() are calls into TinyXML for every node they
// pass; the accessors used here are inline.
TiXmlElement* elementFrom(TiXmlNode* node) {
  while (node != nullptr && node->Type() != TiXmlNode::TINYXML_ELEMENT) {
    node = node->NextSibling();
  }
  return static_cast<TiXmlElement*>(node);
}

TiXmlElement* firstChildElement(TiXmlElement& element) { return elementFrom(element.FirstChild()); }

TiXmlElement* nextSiblingElement(TiXmlElement& element) {
  return elementFrom(element.NextSibling());
}

}  // namespace

XmlSerializer::XmlSerializer() = default;

XmlSerializer::~XmlSerializer() {
  if (slotEffects_ != nullptr) slotEffects_->destroyed = true;
  XmlSerializer::reset();
}

std::string XmlSerializer::getName() const { return "tolv.data.dom.xml.tinyxml"; }

Version XmlSerializer::getVersion() const {
  return Version{TOLV_DATA_VERSION_MAJOR, TOLV_DATA_VERSION_MINOR, TOLV_DATA_VERSION_PATCH};
}

bool XmlSerializer::parse(const std::string& fileName, bool emitSignals) {
  if (slotEffects_ != nullptr) return false;
  if (document_) reset();
  emitSignals_ = emitSignals;
  PreparedText text;
  LoadReport read = readFile(fileName, &text);
  if (read.status != LoadStatus::kLoaded) return refuse(std::move(read));
  const WideEncoding encoding = wideEncodingOf(text.text(), text.size());
  if (encoding == WideEncoding::kNone) return load(&text, fileName.c_str());
  PreparedText transcoded;
  LoadReport ready = transcodeWide(text.text(), text.size(), encoding, &transcoded);
  if (ready.status != LoadStatus::kLoaded) return refuse(std::move(ready));
  text.release();
  transcoded.normalizeLineEnds();
  return load(&transcoded, fileName.c_str());
}

bool XmlSerializer::parseData(const std::string& data, bool emitSignals) {
  if (slotEffects_ != nullptr) return false;
  if (document_) reset();
  emitSignals_ = emitSignals;
  PreparedText text;
  const WideEncoding encoding = wideEncodingOf(data.data(), data.size());
  if (encoding == WideEncoding::kNone) {
    text.assign(data.data(), data.size());
  } else {
    LoadReport ready = transcodeWide(data.data(), data.size(), encoding, &text);
    if (ready.status != LoadStatus::kLoaded) return refuse(std::move(ready));
  }
  return load(&text, "data_to_parse");
}

bool XmlSerializer::refuse(LoadReport report) {
  reset();
  report_ = std::move(report);
  return false;
}

// Every decision is recorded where it is taken: by the walk, by the count of lines and
// columns, by TinyXML's document. Places are counted on failure only.
bool XmlSerializer::load(PreparedText* text, const char* documentName) {
  TinyXmlReading reading(text);
  const bool walked = !walkCannotRefuse(*text, kMaxDepth, kMaxAttributes);
  if (walked) {
    const WalkVerdict verdict = reading.measure(kMaxDepth, kMaxAttributes);
    if (verdict != WalkVerdict::kReady) return refuse(walkFailure(verdict, reading));
  }
  if (!reading.countsWithin(static_cast<std::size_t>(kMaxLineOrColumn) - 1)) {
    return refuse(
        makeReport(LoadStatus::kTooLarge, "more lines, or a longer line, than TinyXML can count"));
  }
  auto document = boost::make_shared<TiXmlDocument>(documentName);
  document->SetTabSize(1);
  const char* const end = document->Parse(
      text->text(), nullptr, reading.readsUtf8() ? TIXML_ENCODING_UTF8 : TIXML_DEFAULT_ENCODING);
  TiXmlElement* const root = document->Error() ? nullptr : document->RootElement();
  // A failure, or anything TinyXML kept out of the tree, is reported with what the walk
  // measures; it leaves a text without a DOCTYPE as it is, so walking it now finds what it
  // would have found first.
  const bool walkNow = !walked && (root == nullptr || !nothingLeftOut(*document, *root, end));
  if (walkNow) {
    const WalkVerdict verdict = reading.measure(kMaxDepth, kMaxAttributes);
    if (verdict != WalkVerdict::kReady) return refuse(walkFailure(verdict, reading));
  }
  if (root == nullptr) return refuse(parseFailure(*document, reading));
  document_ = std::move(document);
  rootElement_ = root;
  report_ = walked || walkNow ? loadedReport(reading) : LoadReport{LoadStatus::kLoaded, {}, 0, 0};
  // TinyXML's document keeps nothing of the text, so it goes before the tree is built: the
  // peak of a load is then the document with either the text or the tree, never all three.
  text->release();
  documentNode_ = boost::make_shared<XmlNode>(rootElement_, document_, XmlNode::SerializerKey());
  return buildTree();
}

// Runs the tree build, during which slots may stop the parse or destroy the serializer; once
// they have, nothing of this object is touched but what reset() left for a stop.
bool XmlSerializer::buildTree() {
  SlotEffects effects;
  slotEffects_ = &effects;
  const struct Finish {
    XmlSerializer* serializer;
    const SlotEffects& effects;
    ~Finish() {
      if (!effects.destroyed) serializer->slotEffects_ = nullptr;
    }
  } finish{this, effects};
  // Only a slot can connect one while the tree is built: the build runs none of the client's
  // code but slots, and a serializer is used by one thread at a time. So when neither signal
  // has a slot now, none will fire in this build, and it runs as with notifications off.
  if (emitSignals_ && nodeParsed_.empty() && attributeParsed_.empty()) emitSignals_ = false;
  boost::shared_ptr<void> nodeSignal;
  boost::shared_ptr<void> attributeSignal;
  if (emitSignals_) {
    nodeSignal = shareState(nodeParsed_);
    attributeSignal = shareState(attributeParsed_);
  }
  const SharedPtr<TiXmlDocument> document = document_;
  if (parseNode(documentNode_, document, effects)) return true;
  if (effects.destroyed) return false;
  report_ = makeReport(LoadStatus::kStopped, "stopped by reset() from a slot");
  return false;
}

// Builds the tree below `root` depth first, firing each node's notifications when it is made;
// false when a slot ended the build. It keeps its own stack of unfinished nodes rather than
// recursing, so the build needs the same small stack at any depth. A node joins its parent
// once its whole subtree is built; if a slot throws or ends the build, the unfinished nodes
// are dropped and only finished subtrees stay attached. Nodes take their share of the
// document from `document`, which stays even when a slot resets or destroys the serializer.
bool XmlSerializer::parseNode(const SharedPtr<XmlNode>& root,
                              const SharedPtr<TiXmlDocument>& document, SlotEffects& effects) {
  struct Unfinished {
    SharedPtr<XmlNode> node;
    TiXmlElement* nextChild;
  };
  // The usual levels take room on the call stack; deeper ones, blocks that go with the build.
  alignas(Unfinished) std::array<unsigned char, kUsualDepth * sizeof(Unfinished)> usualLevels;
  std::pmr::monotonic_buffer_resource levels(usualLevels.data(), usualLevels.size());
  std::pmr::vector<Unfinished> unfinished(&levels);
  unfinished.reserve(kUsualDepth);
  // Notifies a node that has just been made and puts it on the stack. TinyXML keeps no count
  // of an element's child elements, but walking them costs less than growing the child list
  // one child at a time, and leaves no spare capacity. The element is taken before a slot
  // can make the node stand for another one.
  const auto start = [this, &unfinished, &effects](SharedPtr<XmlNode> made) {
    TiXmlElement* const element = made->getXmlElem();
    if (emitSignals_ && !notify(made, *element, effects)) return false;
    TiXmlElement* const firstChild = firstChildElement(*element);
    std::size_t count = 0;
    for (TiXmlElement* e = firstChild; e != nullptr; e = nextSiblingElement(*e)) ++count;
    if (count != 0) made->children_.reserve(made->children_.size() + count);
    unfinished.push_back({std::move(made), firstChild});
    return true;
  };
  if (!start(root)) return false;
  while (!unfinished.empty()) {
    Unfinished& top = unfinished.back();
    if (top.nextChild == nullptr) {
      SharedPtr<XmlNode> finished = std::move(top.node);
      unfinished.pop_back();
      // Straight into the list reserved for it: addNode()'s checks cannot fail here.
      if (!unfinished.empty()) unfinished.back().node->children_.push_back(std::move(finished));
      continue;
    }
    TiXmlElement* const element = top.nextChild;
    top.nextChild = nextSiblingElement(*element);
    if (!start(boost::make_shared<XmlNode>(element, document, XmlNode::SerializerKey()))) {
      return false;
    }
  }
  return true;
}

// Fires the notifications of one node, for a build with notifications on; false when a slot
// ended the build. The attributes notified are those the element had when its node was made:
// a slot may add more.
bool XmlSerializer::notify(const SharedPtr<XmlNode>& node, const TiXmlElement& element,
                           SlotEffects& effects) {
  std::size_t attributes = 0;
  for (const TiXmlAttribute* a = element.FirstAttribute(); a != nullptr; a = a->Next()) {
    ++attributes;
  }
  // A signal that has never had a slot in this build is not fired; it is looked at for every
  // node, since a slot may connect one while the tree is built, and the attribute signal
  // after the node's own notification, whose slots may connect it. Asking Boost.Signals2
  // whether a signal is empty costs about as much as firing it, so a signal once heard is
  // fired without asking: should its slots have gone since, firing it calls nothing, as not
  // firing it would.
  if (!effects.nodeHeard) effects.nodeHeard = !nodeParsed_.empty();
  if (effects.nodeHeard) {
    nodeParsed_(node);
    if (effects.endsBuild()) return false;
  }
  if (attributes == 0) return true;
  if (!effects.attributeHeard) effects.attributeHeard = !attributeParsed_.empty();
  if (!effects.attributeHeard) return true;
  const TiXmlAttribute* attribute = element.FirstAttribute();
  for (; attributes > 0; --attributes) {
    attributeParsed_(attribute->NameTStr());
    if (effects.endsBuild()) return false;
    attribute = attribute->Next();
  }
  return true;
}

void XmlSerializer::reset() {
  if (slotEffects_ != nullptr) slotEffects_->stopped = true;
  // The tree goes first: its nodes hold shares of the document.
  rootElement_ = nullptr;
  documentNode_.reset();
  document_.reset();
  report_ = LoadReport();
}

NodePtr XmlSerializer::getDocumentNode() const { return documentNode_; }

const LoadReport& XmlSerializer::getLoadReport() const { return report_; }

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv
