// Sequences of public calls, taken from the input, around a parse of the rest of the input:
// slots that reset, re-parse, destroy the serializer, throw, disconnect and connect slots or
// change the node they are handed; then, on the nodes they kept, renames, new attribute
// values, assignments, added children, resets and re-parses, and a read of everything held.
// A broken promise aborts; a read of freed memory is for the sanitizers to see.
//
// Input: one byte whose low and high four bits count the slot and the later operations, the
// bytes of those operations, then the text.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <tolv/data/dom/xml/XmlSerializer.h>

namespace {

namespace dom = tolv::data::dom;
using dom::INode;
using dom::NodePtr;
using dom::xml::LoadStatus;
using dom::xml::XmlNode;
using dom::xml::XmlSerializer;

constexpr std::size_t kMostKeptNodes = 64;
constexpr std::size_t kMostVisits = 100000;

struct SlotThrew {};

void require(bool condition, const char* promise) {
  if (condition) return;
  std::fprintf(stderr, "broken promise: %s\n", promise);
  std::abort();
}

std::string scratchPath() {
  static const std::string path = "/tmp/tolv_data_fuzz_ops_" + std::to_string(::getpid()) + ".xml";
  return path;
}

// Names and values that TinyXML treats specially, or that a parser never produces.
std::string oddText(std::uint8_t pick) {
  static const char* const kTexts[] = {"", "a", "id", "a=b", "x y", "\"", "<", "&amp;"};
  if (pick == 8) return std::string("\0z", 2);
  if (pick == 9) return std::string(1 << 16, 'v');
  return kTexts[pick % 8];
}

// Every node reachable from `roots`, a shared one once per path; false when it stopped at
// the bound first.
template <class Visit>
bool visitAll(const std::vector<NodePtr>& roots, Visit visit) {
  std::vector<const INode*> pending;
  for (const NodePtr& root : roots) {
    if (root) pending.push_back(root.get());
  }
  for (std::size_t visits = 0; !pending.empty(); ++visits) {
    if (visits == kMostVisits) return false;
    const INode* node = pending.back();
    pending.pop_back();
    visit(*node);
    for (const NodePtr& child : node->getNodes()) pending.push_back(child.get());
  }
  return true;
}

void readNode(const INode& node) {
  const std::string name = node.getName();
  for (const auto& attribute : node.getAttributes()) {
    const INode::ValueType value = node.getAttributeValue(attribute.first);
    require(value.which() == INode::kTextIndex, "an element's attribute value is text");
  }
  if (!node.getNodes().empty()) node.getNodeByName(node.getNodes().back()->getName());
  const auto* xmlNode = dynamic_cast<const XmlNode*>(&node);
  if (xmlNode != nullptr) {
    const std::string text = xmlNode->getText();
    require(xmlNode->getLine() >= 0 && xmlNode->getColumn() >= 0, "a place is never negative");
  }
}

// Whether `target` is below `from`; a walk cut short by the bound counts as yes.
bool isBelow(const INode* target, const NodePtr& from) {
  bool found = false;
  const bool complete = visitAll(from->getNodes(), [&](const INode& node) {
    if (&node == target) found = true;
  });
  return found || !complete;
}

class Session {
 public:
  Session(const std::uint8_t* data, std::size_t size) {
    const std::size_t header = size > 0 ? 1 : 0;
    const std::size_t slotOps = header != 0 ? (data[0] & 0x0F) : 0;
    const std::size_t laterOps = header != 0 ? (data[0] >> 4) : 0;
    std::size_t at = header;
    for (std::size_t i = 0; i < slotOps && at < size; ++i) slotOps_.push_back(data[at++]);
    for (std::size_t i = 0; i < laterOps && at < size; ++i) laterOps_.push_back(data[at++]);
    text_.assign(reinterpret_cast<const char*>(data) + at, size - at);
  }

  void run() {
    {
      XmlSerializer plain;
      plainResult_ = plain.parseData(text_, false);
    }
    serializer_ = std::make_unique<XmlSerializer>();
    nodeConnection_ = serializer_->connectNodeParsed([this](const NodePtr& node) {
      keep(node);
      onNotification(node);
    });
    serializer_->connectAttributeParsed([this](const std::string&) { onNotification(nullptr); });
    parsing_ = true;
    parse();
    for (const std::uint8_t op : laterOps_) later(op);
    visitAll(kept_, readNode);
    if (serializer_) visitAll({serializer_->getDocumentNode()}, readNode);
  }

 private:
  void parse() {
    bool result = false;
    bool threw = false;
    try {
      result = serializer_->parseData(text_, true);
    } catch (const SlotThrew&) {
      threw = true;
    }
    parsing_ = false;
    if (threw) return;
    if (destroyed_) {
      require(!result, "a parse whose serializer a slot destroyed answers false");
      return;
    }
    if (stopped_) {
      require(!result, "a parse stopped by reset() answers false");
      require(!serializer_->getDocumentNode(), "a stopped parse holds nothing");
      require(serializer_->getLoadReport().status == LoadStatus::kStopped, "kStopped");
      return;
    }
    require(result == plainResult_, "slots change no result unless they stop the parse");
  }

  // Once a slot has ended the parse, the other slots of that same notification still run
  // (the signal calls them all), but no further notification fires.
  void keep(const NodePtr& node) {
    if (parsing_ && (stopped_ || destroyed_)) {
      require(node == endedAt_, "nothing fires after a slot ended the parse");
    }
    if (kept_.size() < kMostKeptNodes) kept_.push_back(node);
  }

  // One action of the slot script for each of its bytes whose upper five bits name this
  // notification.
  void onNotification(const NodePtr& node) {
    if (parsing_) require(!stopped_ && !destroyed_, "nothing fires after a slot ended the parse");
    const std::size_t point = notifications_++;
    for (const std::uint8_t op : slotOps_) {
      if (!serializer_ || stopped_) return;
      if ((op >> 3) == point % 32) slotAction(op & 7, op, node);
    }
  }

  void slotAction(int action, std::uint8_t op, const NodePtr& node) {
    switch (action) {
      case 0:
        serializer_->reset();
        stopped_ = true;
        endedAt_ = node;
        break;
      case 1:
      case 2: {
        const NodePtr held = serializer_->getDocumentNode();
        const LoadStatus before = serializer_->getLoadReport().status;
        const bool result = action == 1 ? serializer_->parseData("<a/>", true)
                                        : serializer_->parse(scratchFile(), true);
        require(!result, "a parse from a slot of the same serializer is refused");
        require(serializer_->getDocumentNode() == held, "a refused parse keeps what is held");
        require(serializer_->getLoadReport().status == before, "a refused parse keeps the report");
        break;
      }
      case 3:
        serializer_.reset();
        destroyed_ = true;
        endedAt_ = node;
        break;
      case 4:
        throw SlotThrew();
      case 5:
        nodeConnection_.disconnect();
        break;
      case 6:
        serializer_->connectNodeParsed([this](const NodePtr& other) { keep(other); });
        break;
      default:
        if (node) mutate(node, op);
        break;
    }
  }

  std::string scratchFile() {
    FILE* file = std::fopen(scratchPath().c_str(), "wb");
    if (file != nullptr) {
      std::fwrite(text_.data(), 1, text_.size(), file);
      std::fclose(file);
    }
    return scratchPath();
  }

  static void mutate(const NodePtr& node, std::uint8_t op) {
    if ((op & 8) != 0) {
      node->setName(oddText(op >> 4));
    } else {
      node->setAttributeValue(oddText(op >> 4), oddText(static_cast<std::uint8_t>(op + 1)));
    }
  }

  NodePtr keptAt(std::uint8_t pick) const {
    return kept_.empty() ? NodePtr() : kept_[pick % kept_.size()];
  }

  void later(std::uint8_t op) {
    const NodePtr node = keptAt(op >> 3);
    const NodePtr other = keptAt(static_cast<std::uint8_t>(op * 7 + 3));
    switch (op & 7) {
      case 0:
        if (serializer_) serializer_->reset();
        break;
      case 1:
        try {
          if (serializer_) serializer_->parseData(text_, (op & 8) != 0);
        } catch (const SlotThrew&) {
        }
        break;
      case 2:
      case 3:
        if (node) mutate(node, op);
        break;
      case 4: {
        // An assignment that would make a node its own descendant is left out: the cycle
        // would keep itself alive.
        auto* target = dynamic_cast<XmlNode*>(node.get());
        const auto* source = dynamic_cast<const XmlNode*>(other.get());
        if (target != nullptr && source != nullptr && !isBelow(target, other)) *target = *source;
        break;
      }
      case 5: {
        // A childless copy, never kept, cannot close a cycle.
        const auto* source = dynamic_cast<const XmlNode*>(other.get());
        if (node && source != nullptr && source->getNodes().empty()) {
          node->addNode(tolv::SharedPtr<XmlNode>(new XmlNode(*source)));
        }
        break;
      }
      case 6:
        visitAll(kept_, readNode);
        break;
      default:
        if (!kept_.empty())
          kept_.erase(kept_.begin() + static_cast<long>((op >> 3) % kept_.size()));
        break;
    }
  }

  std::vector<std::uint8_t> slotOps_;
  std::vector<std::uint8_t> laterOps_;
  std::string text_;
  bool plainResult_ = false;
  std::unique_ptr<XmlSerializer> serializer_;
  boost::signals2::connection nodeConnection_;
  std::vector<NodePtr> kept_;
  std::size_t notifications_ = 0;
  bool parsing_ = false;
  bool stopped_ = false;
  bool destroyed_ = false;
  NodePtr endedAt_;  // the node of the notification in which a slot ended the parse
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Session(data, size).run();
  ::unlink(scratchPath().c_str());
  return 0;
}
