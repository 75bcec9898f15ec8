#ifndef TOLV_DATA_DOM_ISERIALIZER_H
#define TOLV_DATA_DOM_ISERIALIZER_H

#include <functional>
#include <string>
#include <type_traits>
#include <utility>

#include <boost/signals2/signal.hpp>

#include <tolv/base/Version.h>
#include <tolv/data/Export.h>
#include <tolv/data/dom/INode.h>

namespace tolv {
namespace data {
namespace dom {

/**
 * Reads a document from a file or a text into a tree of INode and keeps its document node.
 *
 * Two notifications follow the build of the tree: one per node reached, with the node, and
 * one per attribute of that node, with the attribute's name. Slots run synchronously inside
 * parse() and parseData(), on the caller's thread. They fire while the tree is built, which
 * an implementation may begin only once it has read the whole document (the XML back-end
 * does), so they are no measure of how far the reading has got. An exception thrown by a
 * slot ends that firing and passes out of the parse call unchanged.
 *
 * Slots fire in the signal's order: those connected at the front without a group, then the
 * groups by ascending number (connection order within a group), then those connected at the
 * back without a group. A slot disconnected or blocked before its turn, even by an earlier
 * slot of the same firing, is skipped.
 *
 * A serializer is used by one thread at a time, its slots included. What the nodes of a tree
 * it built allow on several threads is their class's to say (XmlNode: its const calls at once).
 */
class TOLV_DATA_EXPORT ISerializer {
 private:
  template <class Slot>
  using PlainCallable =
      std::enable_if_t<!std::is_base_of<boost::signals2::slot_base, std::decay_t<Slot>>::value>;

  // A callable reaches the signal inside a std::function: g++ 12 reports a false
  // "used uninitialized" inside Boost.Function for callables without state, such as
  // lambdas that capture nothing, which would break clients built with -Werror.
  template <class Signal, class Slot>
  static typename Signal::slot_type wrap(Slot&& slot) {
    return typename Signal::slot_type(
        std::function<typename Signal::signature_type>(std::forward<Slot>(slot)));
  }

 public:
  /// Fired once per node reached, with that node.
  using NodeParsedSignal = boost::signals2::signal<void(NodePtr)>;
  /// Fired once per attribute of the node just reached, with the attribute's name.
  using AttributeParsedSignal = boost::signals2::signal<void(const std::string&)>;

  /// Makes both signals, without slots.
  ISerializer();
  ISerializer(const ISerializer&) = delete;
  ISerializer& operator=(const ISerializer&) = delete;
  /// Destroys both signals, disconnecting every slot still connected.
  virtual ~ISerializer();

  /// The implementation's name.
  virtual std::string getName() const = 0;
  /// The implementation's version.
  virtual Version getVersion() const = 0;
  /**
   * Loads the document in the file `fileName` and builds its tree; true on success. With
   * `emitSignals` the notifications fire during the build. On false nothing is held.
   */
  virtual bool parse(const std::string& fileName, bool emitSignals) = 0;
  /// As parse(), for a document held in `data`.
  virtual bool parseData(const std::string& data, bool emitSignals) = 0;
  /// Forgets the loaded document and its document node.
  virtual void reset() = 0;
  /// The root node of the last successful parse, or an empty handle when none is held.
  virtual NodePtr getDocumentNode() const = 0;

  /**
   * Connects `slot`, any callable taking a NodePtr, to the node notification, at the back of
   * the slots without a group, or at their front with `at_front`. The returned connection
   * disconnects or blocks the slot.
   */
  template <class Slot, class = PlainCallable<Slot>>
  boost::signals2::connection connectNodeParsed(
      Slot&& slot, boost::signals2::connect_position at = boost::signals2::at_back) {
    return connectNodeParsed(wrap<NodeParsedSignal>(std::forward<Slot>(slot)), at);
  }
  /// As above, in the ordered group `group`.
  template <class Slot, class = PlainCallable<Slot>>
  boost::signals2::connection connectNodeParsed(
      int group, Slot&& slot, boost::signals2::connect_position at = boost::signals2::at_back) {
    return connectNodeParsed(group, wrap<NodeParsedSignal>(std::forward<Slot>(slot)), at);
  }
  /// Connects a slot object, which may track the lifetime of other objects.
  boost::signals2::connection connectNodeParsed(
      const NodeParsedSignal::slot_type& slot,
      boost::signals2::connect_position at = boost::signals2::at_back);
  /// As above, in the ordered group `group`.
  boost::signals2::connection connectNodeParsed(
      int group, const NodeParsedSignal::slot_type& slot,
      boost::signals2::connect_position at = boost::signals2::at_back);

  /**
   * Connects `slot`, any callable taking a `const std::string&`, to the attribute
   * notification, as connectNodeParsed() does.
   */
  template <class Slot, class = PlainCallable<Slot>>
  boost::signals2::connection connectAttributeParsed(
      Slot&& slot, boost::signals2::connect_position at = boost::signals2::at_back) {
    return connectAttributeParsed(wrap<AttributeParsedSignal>(std::forward<Slot>(slot)), at);
  }
  /// As above, in the ordered group `group`.
  template <class Slot, class = PlainCallable<Slot>>
  boost::signals2::connection connectAttributeParsed(
      int group, Slot&& slot, boost::signals2::connect_position at = boost::signals2::at_back) {
    return connectAttributeParsed(group, wrap<AttributeParsedSignal>(std::forward<Slot>(slot)), at);
  }
  /// Connects a slot object, which may track the lifetime of other objects.
  boost::signals2::connection connectAttributeParsed(
      const AttributeParsedSignal::slot_type& slot,
      boost::signals2::connect_position at = boost::signals2::at_back);
  /// As above, in the ordered group `group`.
  boost::signals2::connection connectAttributeParsed(
      int group, const AttributeParsedSignal::slot_type& slot,
      boost::signals2::connect_position at = boost::signals2::at_back);

 protected:
  /// Fired by the implementation for each node it builds, when notifications are on.
  NodeParsedSignal nodeParsed_;
  /// Fired by the implementation for each attribute of that node, in document order.
  AttributeParsedSignal attributeParsed_;
};

}  // namespace dom
}  // namespace data
}  // namespace tolv

#endif  // TOLV_DATA_DOM_ISERIALIZER_H
