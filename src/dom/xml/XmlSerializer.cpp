#include "data/dom/xml/XmlSerializer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <tinyxml.h>

#include <boost/make_shared.hpp>
#include <cerrno>
#include <cstring>
#include <utility>

#include "PreparedText.h"

namespace tolv {
namespace data {
namespace dom {
namespace xml {
namespace {

// XmlNode's element constructor is protected; this is how the serializer makes its nodes
// with one allocation for the node and its control block.
class BuiltNode final : public XmlNode {
 public:
  BuiltNode(TiXmlElement* element, SharedPtr<TiXmlDocument> document)
      : XmlNode(element, std::move(document)) {}
};

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

bool readExactly(int fd, char* buffer, std::size_t size) {
  while (size > 0) {
    const ssize_t got = ::read(fd, buffer, size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    buffer += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

// Reads a file the way TinyXML's LoadFile does: the size it has when opened, in full, with
// its line ends normalized. Unlike LoadFile it opens nothing but regular files, so a FIFO,
// a device or a directory cannot block, stream forever or throw.
bool readFile(const std::string& fileName, PreparedText* text) {
  if (fileName.find('\0') != std::string::npos) return false;
  const FileDescriptor file(::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  struct stat status = {};
  if (file.get() < 0 || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
    return false;
  }
  // An empty file is an error for LoadFile too, and would parse as one here.
  const auto size = static_cast<std::size_t>(status.st_size);
  if (!readExactly(file.get(), text->prepareBuffer(size), size)) return false;
  text->normalizeLineEnds();
  return true;
}

bool isReady(PreparedText* text) {
  return text->check(XmlSerializer::kMaxDepth, XmlSerializer::kMaxAttributes) ==
         PreparedText::Verdict::kReady;
}

}  // namespace

XmlSerializer::XmlSerializer() = default;

XmlSerializer::~XmlSerializer() { XmlSerializer::reset(); }

std::string XmlSerializer::getName() const { return "tolv.data.dom.xml.tinyxml"; }

Version XmlSerializer::getVersion() const {
  return Version{TOLV_DATA_VERSION_MAJOR, TOLV_DATA_VERSION_MINOR, TOLV_DATA_VERSION_PATCH};
}

bool XmlSerializer::parse(const std::string& fileName, bool emitSignals) {
  if (document_) reset();
  emitSignals_ = emitSignals;
  PreparedText text;
  const bool ready = readFile(fileName, &text) && isReady(&text);
  return load(ready ? text.text() : nullptr, fileName.c_str());
}

bool XmlSerializer::parseData(const std::string& data, bool emitSignals) {
  if (document_) reset();
  emitSignals_ = emitSignals;
  PreparedText text;
  text.assign(data.data(), data.size());
  return load(isReady(&text) ? text.text() : nullptr, "data_to_parse");
}

// Every failure, `text` null included, leaves the serializer empty.
bool XmlSerializer::load(const char* text, const char* documentName) {
  if (text == nullptr) {
    reset();
    return false;
  }
  document_ = boost::make_shared<TiXmlDocument>(documentName);
  document_->Parse(text, nullptr, TIXML_DEFAULT_ENCODING);
  rootElement_ = document_->Error() ? nullptr : document_->RootElement();
  if (rootElement_ == nullptr) {
    reset();
    return false;
  }
  documentNode_ = boost::make_shared<BuiltNode>(rootElement_, document_);
  parseNode(documentNode_);
  return true;
}

// Builds the tree below `node` depth first, firing each node's notifications when it is made.
// It keeps its own stack of unfinished nodes rather than recursing, so the build needs the
// same small stack at any depth. A node joins its parent once its whole subtree is built;
// if a slot throws, the unfinished nodes are dropped and only finished subtrees stay attached.
void XmlSerializer::parseNode(const SharedPtr<XmlNode>& node) {
  struct Unfinished {
    SharedPtr<XmlNode> node;
    TiXmlElement* nextChild;
  };
  Vector<Unfinished> unfinished;
  // Notifies a node that has just been made and puts it on the stack. TinyXML keeps no count
  // of an element's child elements, but walking them costs less than growing the child list
  // one child at a time, and leaves no spare capacity.
  const auto start = [this, &unfinished](SharedPtr<XmlNode> made) {
    notify(made);
    TiXmlElement* const firstChild = made->getXmlElem()->FirstChildElement();
    std::size_t count = 0;
    for (TiXmlElement* e = firstChild; e != nullptr; e = e->NextSiblingElement()) ++count;
    if (count != 0) made->children_.reserve(made->children_.size() + count);
    unfinished.push_back({std::move(made), firstChild});
  };
  start(node);
  while (!unfinished.empty()) {
    Unfinished& top = unfinished.back();
    if (top.nextChild == nullptr) {
      SharedPtr<XmlNode> finished = std::move(top.node);
      unfinished.pop_back();
      if (!unfinished.empty()) unfinished.back().node->addNode(std::move(finished));
      continue;
    }
    TiXmlElement* const element = top.nextChild;
    top.nextChild = element->NextSiblingElement();
    start(boost::make_shared<BuiltNode>(element, document_));
  }
}

void XmlSerializer::notify(const SharedPtr<XmlNode>& node) {
  if (!emitSignals_) return;
  // An empty signal is not fired at all; it is looked at for every node, since a slot may
  // connect another while the tree is built.
  if (!nodeParsed_.empty()) nodeParsed_(node);
  for (const TiXmlAttribute* attribute = node->getXmlElem()->FirstAttribute();
       attribute != nullptr && !attributeParsed_.empty(); attribute = attribute->Next()) {
    attributeParsed_(attribute->NameTStr());
  }
}

void XmlSerializer::reset() {
  // The tree goes first: its nodes hold shares of the document.
  rootElement_ = nullptr;
  documentNode_.reset();
  document_.reset();
}

NodePtr XmlSerializer::getDocumentNode() const { return documentNode_; }

const LoadReport& XmlSerializer::getLoadReport() const { return report_; }

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv
