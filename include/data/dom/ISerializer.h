#ifndef TOLV_DATA_DOM_ISERIALIZER_H
#define TOLV_DATA_DOM_ISERIALIZER_H

#include <string>

#include <boost/signals2/signal.hpp>

#include "base/Version.h"
#include "data/Export.h"
#include "data/dom/INode.h"

namespace tolv {
namespace data {
namespace dom {

/**
 * Reads a document from a file or a text into a tree of INode and keeps its document node.
 *
 * Two notifications follow a parse while it runs: one per node reached, with the node, and
 * one per attribute of that node, with the attribute's name. Slots run synchronously inside
 * parse() and parseData(), on the caller's thread. An exception thrown by a slot ends that
 * firing and passes out of the parse call unchanged.
 *
 * Slots fire in the signal's order: those connected at the front without a group, then the
 * groups by ascending number (connection order within a group), then those connected at the
 * back without a group. A slot disconnected or blocked before its turn, even by an earlier
 * slot of the same firing, is skipped.
 *
 * A serializer and its tree are used by one thread at a time.
 */
class TOLV_DATA_EXPORT ISerializer {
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

  /// Connects `slot` to the node notification; the connection disconnects or blocks it.
  boost::signals2::connection connectNodeParsed(
      const NodeParsedSignal::slot_type& slot,
      boost::signals2::connect_position at = boost::signals2::at_back);
  /// Connects `slot` to the node notification in the ordered group `group`.
  boost::signals2::connection connectNodeParsed(
      int group, const NodeParsedSignal::slot_type& slot,
      boost::signals2::connect_position at = boost::signals2::at_back);
  /// Connects `slot` to the attribute notification; the connection disconnects or blocks it.
  boost::signals2::connection connectAttributeParsed(
      const AttributeParsedSignal::slot_type& slot,
      boost::signals2::connect_position at = boost::signals2::at_back);
  /// Connects `slot` to the attribute notification in the ordered group `group`.
  boost::signals2::connection connectAttributeParsed(
      int group, const AttributeParsedSignal::slot_type& slot,
      boost::signals2::connect_position at = boost::signals2::at_back);

 protected:
  NodeParsedSignal nodeParsed_;
  AttributeParsedSignal attributeParsed_;
};

}  // namespace dom
}  // namespace data
}  // namespace tolv

#endif  // TOLV_DATA_DOM_ISERIALIZER_H
