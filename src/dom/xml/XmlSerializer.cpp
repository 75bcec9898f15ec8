#include <tolv/data/dom/xml/XmlSerializer.h>

#include <tinyxml.h>

#include <boost/make_shared.hpp>
#include <utility>
#include <vector>

#include "DeclaredText.h"
#include "FileReading.h"
#include "LoadLimits.h"
#include "LoadReporting.h"
#include "ParsedDocument.h"
#include "PreparedText.h"
#include "Transcoding.h"
#include "TreeBuild.h"
#include "WellFormedReport.h"
#include "tinyxml/TinyXmlReading.h"
#include "tinyxml/WalkSkip.h"

namespace tolv {
namespace data {
namespace dom {
namespace xml {

static_assert(XmlSerializer::kMaxDepth == LoadLimits::kMaxDepth &&
                  XmlSerializer::kMaxAttributes == LoadLimits::kMaxAttributes &&
                  XmlSerializer::kMaxLineOrColumn == LoadLimits::kMaxLineOrColumn,
              "the limits clients see are those a load holds to");

namespace {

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

// What a load read: TinyXML's document and its root element, or no root and why.
struct Loaded {
  LoadReport report;
  SharedPtr<TiXmlDocument> document;
  TiXmlElement* root = nullptr;
};

// TinyXML's Parse of a text, where it stopped, the root element it read, if any, and whether
// its elements have their places.
struct Parsed {
  SharedPtr<TiXmlDocument> document;
  TiXmlElement* root = nullptr;
  const char* end = nullptr;
  bool placed = false;
};

// TinyXML counts the places of its nodes byte by byte as it parses, a fifth of its time; with
// `countPlaces` false it counts none (a tab size of 0).
Parsed parseWithTinyXml(const PreparedText& text, const TinyXmlReading& reading,
                        const char* documentName, bool countPlaces) {
  Parsed parsed;
  parsed.document = boost::make_shared<TiXmlDocument>(documentName);
  parsed.document->SetTabSize(countPlaces ? 1 : 0);
  parsed.end = parsed.document->Parse(
      text.text(), nullptr, reading.readsUtf8() ? TIXML_ENCODING_UTF8 : TIXML_DEFAULT_ENCODING);
  parsed.root = parsed.document->Error() ? nullptr : parsed.document->RootElement();
  return parsed;
}

// A text that keeps XML's rules has its elements placed from their start tags, which the
// check found, faster than TinyXML counts them; where the tags and the elements disagree, or
// TinyXML failed (its report needs its count), TinyXML reads the text again and counts them.
Parsed parseAndPlace(DeclaredText* declared, const WellFormedFault& wellFormed,
                     const TinyXmlReading& reading, const char* documentName) {
  const PreparedText& toRead = *declared->toRead();
  const bool fromTags = wellFormed.wellFormed() && wellFormed.rootOffset != WellFormedFault::kNone;
  Parsed parsed = parseWithTinyXml(toRead, reading, documentName, !fromTags);
  parsed.placed = fromTags && parsed.root != nullptr &&
                  declared->placeFromTags(*parsed.document, wellFormed.rootOffset, reading);
  if (fromTags && !parsed.placed) parsed = parseWithTinyXml(toRead, reading, documentName, true);
  return parsed;
}

Loaded refused(LoadReport report) { return Loaded{std::move(report), nullptr, nullptr}; }

// Every decision is recorded where it is taken: by the walk, by the count of lines and
// columns, by TinyXML's document. A place is counted only for a report that names one: a
// failure's, or that of the first thing a partial load read otherwise than written.
Loaded loadText(PreparedText* text, const char* documentName) {
  constexpr int kMaxDepth = LoadLimits::kMaxDepth;
  constexpr int kMaxAttributes = LoadLimits::kMaxAttributes;
  // The text as written, before what its DOCTYPE declares is applied and the walk blanks its
  // internal subset.
  const WellFormedFault wellFormed = checkWellFormed(*text);
  // What a DOCTYPE declares is applied to a copy, which TinyXML then reads; what it reports
  // there is placed back in the text as written.
  DeclaredText declared;
  LoadReport prepared = declared.prepare(text);
  if (prepared.status != LoadStatus::kLoaded) return refused(std::move(prepared));
  PreparedText* const toRead = declared.toRead();
  TinyXmlReading reading(toRead);
  const bool walked = !walkCannotRefuse(*toRead, kMaxDepth, kMaxAttributes);
  if (walked) {
    const WalkVerdict verdict = reading.measure(kMaxDepth, kMaxAttributes);
    if (verdict != WalkVerdict::kReady) {
      return refused(declared.placed(walkFailure(verdict, reading), reading));
    }
  }
  if (!reading.countsWithin(static_cast<std::size_t>(LoadLimits::kMaxLineOrColumn) - 1)) {
    return refused(
        makeReport(LoadStatus::kTooLarge, "more lines, or a longer line, than TinyXML can count"));
  }
  Parsed parsed = parseAndPlace(&declared, wellFormed, reading, documentName);
  const SharedPtr<TiXmlDocument>& document = parsed.document;
  TiXmlElement* const root = parsed.root;
  const char* const end = parsed.end;
  // A failure, or anything TinyXML kept out of the tree, is reported with what the walk
  // measures; it leaves a text without a DOCTYPE as it is, so walking it now finds what it
  // would have found first.
  const bool walkNow = !walked && (root == nullptr || !nothingLeftOut(*document, *root, end));
  if (walkNow) {
    const WalkVerdict verdict = reading.measure(kMaxDepth, kMaxAttributes);
    if (verdict != WalkVerdict::kReady) return refused(walkFailure(verdict, reading));
  }
  if (root == nullptr) return refused(declared.placed(parseFailure(*document, reading), reading));
  LoadReport report =
      walked || walkNow ? declared.loaded(reading) : LoadReport{LoadStatus::kLoaded, {}, 0, 0};
  report = withWellFormedness(std::move(report), wellFormed, reading, *text);
  if (!parsed.placed) declared.placeElements(*document, reading);
  // TinyXML's document keeps nothing of the text, so it goes before the tree is built: the
  // peak of a load is then the document with either the text or the tree, never all three.
  toRead->release();
  text->release();
  return Loaded{std::move(report), std::move(parsed.document), root};
}

}  // namespace

XmlSerializer::XmlSerializer() = default;

XmlSerializer::~XmlSerializer() {
  if (treeBuild_ != nullptr) treeBuild_->outlive();
  XmlSerializer::reset();
}

std::string XmlSerializer::getName() const { return "tolv.data.dom.xml.tinyxml"; }

Version XmlSerializer::getVersion() const {
  return Version{TOLV_DATA_VERSION_MAJOR, TOLV_DATA_VERSION_MINOR, TOLV_DATA_VERSION_PATCH};
}

bool XmlSerializer::parse(const std::string& fileName, bool emitSignals) {
  if (treeBuild_ != nullptr) return false;
  if (document_) reset();
  emitSignals_ = emitSignals;
  PreparedText text;
  WideEncoding encoding = WideEncoding::kNone;
  LoadReport read = readFile(fileName, &text, &encoding);
  if (read.status != LoadStatus::kLoaded) return refuse(std::move(read));
  if (encoding == WideEncoding::kNone) {
    Loaded loaded = loadText(&text, fileName.c_str());
    return hold(std::move(loaded.report), std::move(loaded.document), loaded.root);
  }
  PreparedText transcoded;
  LoadReport ready = transcodeWide(text.text(), text.size(), encoding, &transcoded);
  if (ready.status != LoadStatus::kLoaded) return refuse(std::move(ready));
  text.release();
  transcoded.normalizeLineEnds();
  Loaded loaded = loadText(&transcoded, fileName.c_str());
  return hold(std::move(loaded.report), std::move(loaded.document), loaded.root);
}

bool XmlSerializer::parseData(const std::string& data, bool emitSignals) {
  if (treeBuild_ != nullptr) return false;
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
  Loaded loaded = loadText(&text, "data_to_parse");
  return hold(std::move(loaded.report), std::move(loaded.document), loaded.root);
}

// The same as for a copied text, with the string itself as the text TinyXML reads; a wide
// text goes once it is transcoded.
bool XmlSerializer::parseData(std::string&& data, bool emitSignals) {
  if (treeBuild_ != nullptr) return false;
  const WideEncoding encoding = wideEncodingOf(data.data(), data.size());
  if (document_) reset();
  emitSignals_ = emitSignals;
  PreparedText text;
  if (encoding == WideEncoding::kNone) {
    text.adopt(std::move(data));
  } else {
    const std::string wide = std::move(data);
    LoadReport ready = transcodeWide(wide.data(), wide.size(), encoding, &text);
    if (ready.status != LoadStatus::kLoaded) return refuse(std::move(ready));
  }
  Loaded loaded = loadText(&text, "data_to_parse");
  return hold(std::move(loaded.report), std::move(loaded.document), loaded.root);
}

bool XmlSerializer::refuse(LoadReport report) {
  reset();
  report_ = std::move(report);
  return false;
}

// Holds the document a load read and builds its tree, or refuses a load that read no root.
bool XmlSerializer::hold(LoadReport report, SharedPtr<TiXmlDocument> document, TiXmlElement* root) {
  if (root == nullptr) return refuse(std::move(report));
  document_ = std::move(document);
  rootElement_ = root;
  report_ = std::move(report);
  documentNode_ = boost::make_shared<XmlNode>(rootElement_, document_, XmlNode::SerializerKey());
  return TreeBuild::run(*this);
}

void XmlSerializer::reset() {
  if (treeBuild_ != nullptr) treeBuild_->stop();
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
