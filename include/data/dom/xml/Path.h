#ifndef TOLV_DATA_DOM_XML_PATH_H
#define TOLV_DATA_DOM_XML_PATH_H

#include <cstddef>
#include <string>
#include <vector>

#include <tolv/base/SharedPtr.h>
#include <tolv/data/Export.h>
#include <tolv/data/dom/INode.h>

namespace tolv {
namespace data {
namespace dom {
namespace xml {

/**
 * A path over a tree of nodes, the part of XPath that works on elements; `tolv-xml --get`
 * takes the same. Compiled once, it selects from as many trees as the caller likes:
 *
 * @code
 * const Path books("//shelf//book[@lang='sv']");
 * for (const NodePtr& book : books.select(serializer.getDocumentNode())) ...
 * @endcode
 *
 * The grammar, as `tolv-xml --help` gives it:
 *
 * @verbatim
  NAME      the elements of that name, prefix included: dc:title is not title
  *:NAME    the elements named NAME or P:NAME, for any prefix P
  *         elements of any name
  A/B       B among the children of A; a leading / changes nothing
  A//B      B anywhere below A; a leading // finds B anywhere, the root too
  [N]       the N-th (from 1) of a step's matches among the children of one element
  [@X]      only those that have the attribute X
  [@X='V']  only those whose attribute X is V (or "V"); filters apply in order
  /text()   at the end: the text of each match that has text
  @X, /@X   at the end: the value of X, of each match that has it
The first step is tested against the root. A NAME holds letters, digits, _ - . : and
bytes from 0x80, and starts with neither a digit, - nor . (after *: it holds no :).
No namespace is bound: a name matches as it is written, and xmlns declarations are
attributes (@xmlns, [@xmlns:dc]). Values are compared as TinyXML reads them: a tab or a
line end in an attribute value stays as it is, where XPath would compare a space.
@endverbatim
 *
 * A path works on any tree of INode, a client's own nodes included, through getName(),
 * getAttributes() and getNodes() alone: an attribute is one that getAttributes() holds, and
 * a value that is not text compares and reads as its text (a number in decimal, a float in
 * the shortest form that reads back as it, INode::NullType as the empty text). text() is
 * XmlNode::getText(), and a node of another type has none.
 *
 * Cost: selecting walks the tree at most once, whatever the path: a path of child steps
 * visits only the children of what its steps select, and the steps from the first `//` on
 * share one walk of the subtrees below what the steps before it selected. A node added
 * under two parents is met, and may be selected, at each place. A tree with a cycle (a node
 * reachable from its own children, which INode rules out) is walked without end.
 *
 * Copies share the compiled path, which nothing changes: copying is cheap, and the const
 * calls of one path may run on several threads at once (each on a tree no thread changes).
 */
class TOLV_DATA_EXPORT Path {
 public:
  /// Compiles `text`; a text outside the grammar gives a path that is not valid(), never
  /// an exception of the library's own.
  explicit Path(const std::string& text);
  ///@{
  /// Copies share the compiled path. Moving copies too, so that a path moved from stays
  /// what it was.
  Path(const Path&) = default;
  Path& operator=(const Path&) = default;
  ///@}

  /// Whether the text is inside the grammar.
  bool valid() const;
  /// What is wrong with the text, in one line of English; empty when valid().
  const std::string& error() const;
  /// The 0-based byte offset of the character where the text leaves the grammar (its
  /// length when it ends too soon); 0 when valid().
  std::size_t errorOffset() const;
  /// Whether the path ends in `@X` or `text()`, so that values() gives what it selects.
  bool givesValues() const;

  /**
   * The elements the path selects from the tree whose document node is `root` (the first
   * step is tested against `root`), in document order and each once; for a path that ends
   * in `@X` or `text()`, those that have that attribute or a text that is not empty. Empty
   * for a path that is not valid() and for an empty handle.
   */
  INode::NodeList select(const NodePtr& root) const;
  /**
   * For a path that ends in `@X` or `text()`, the value of each element select() gives, in
   * the same order; empty for a path that ends in an element step, one that is not
   * valid(), and an empty handle.
   */
  std::vector<std::string> values(const NodePtr& root) const;

 private:
  struct Compiled;
  SharedPtr<const Compiled> compiled_;
};

/// What `path` selects from the tree of `root`, as Path(path).select(root) does: for one
/// use, where a path used again is better compiled once. Empty for a `path` that is not
/// valid.
inline INode::NodeList select(const NodePtr& root, const std::string& path) {
  return Path(path).select(root);
}

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv

#endif  // TOLV_DATA_DOM_XML_PATH_H
