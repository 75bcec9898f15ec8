#ifndef TOLV_DATA_BENCH_GOALCYCLES_H
#define TOLV_DATA_BENCH_GOALCYCLES_H

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <tolv/data/dom/INode.h>

class TiXmlElement;

namespace tolv {
namespace bench {

/// One cycle of a subject: the work whose time a goal compares.
using Cycle = std::function<void()>;

/// The texts one cycle loads: one document, or the set of small ones.
struct Texts {
  std::vector<std::string> library;
  std::vector<std::string> tinyXml;  ///< the same with any DOCTYPE internal subset blanked
};

/// The texts as the library is given them, and as its TinyXML reads them.
Texts textsOf(std::vector<std::string> texts);

/// An INode::AttributeMap for `root` and every element below it that has attributes, each
/// made as the library makes one: what the public map type holds, whoever fills it.
std::vector<std::unique_ptr<data::dom::INode::AttributeMap>> mapsOf(const TiXmlElement& root);

/// How the library's cycle notifies.
enum class Notify {
  kOff,
  kOnWithoutSlots,
  kSlotsByValue,     ///< free functions, the node slot taking NodePtr by value
  kSlotsByConstRef,  ///< lambdas, the node slot taking const NodePtr&
};

/// What one cycle of the library does besides load and release.
struct LibraryLoad {
  bool read = false;           ///< walk the tree, reading every name and attribute
  bool newSerializer = false;  ///< a serializer made and destroyed for each text
  Notify notify = Notify::kOff;
};

/// Makes the cycles the goals time, and keeps what they use alive while they run.
class Cycles {
 public:
  Cycles();
  ~Cycles();
  Cycles(const Cycles&) = delete;
  Cycles& operator=(const Cycles&) = delete;

  /// TinyXML's Parse and delete of every text; with `read`, its elements walked in between.
  Cycle tinyXml(const Texts& texts, bool read) const;
  /// TinyXML's Parse and delete of every text with a tab size of 0, which counts no places.
  Cycle tinyXmlWithoutPlaces(const Texts& texts) const;
  /// TinyXML's read cycle with, beside it, an INode::AttributeMap for every element, made
  /// as the library makes one (a heap block for the map, its entries reserved to the count
  /// and made in place in name order) and destroyed with the document: what the public map
  /// type costs a reader, whoever fills it.
  Cycle tinyXmlWithMaps(const Texts& texts) const;
  /// The library's cycle: parseData(), getDocumentNode(), reset() and the release of the
  /// handle, for each text.
  Cycle library(const Texts& texts, LibraryLoad load);
  /// The load with notifications off followed by bare Boost.Signals2 signals, of the
  /// serializer's signal types with its slots connected as it connects them, firing the
  /// calls a load with notifications fires: the floor of notifications through those types.
  Cycle loadThenBareSignals(const Texts& texts, Notify slots);
  /// TinyXML's Parse and delete of every text, each preceded by the check of the text for
  /// XML's rules, as a load runs it: against tinyXml(), what the check adds to a load, with
  /// the caches and the branch predictor shared as in a load.
  Cycle wellFormedCheck(const Texts& texts);

 private:
  struct Subject;
  struct BareSignals;
  struct CheckedTexts;
  std::vector<std::unique_ptr<Subject>> subjects_;
  std::vector<std::unique_ptr<BareSignals>> signals_;
  std::vector<std::unique_ptr<CheckedTexts>> checked_;
};

}  // namespace bench
}  // namespace tolv

#endif  // TOLV_DATA_BENCH_GOALCYCLES_H
