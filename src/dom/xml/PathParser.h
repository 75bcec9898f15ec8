#ifndef TOLV_DATA_TOOLS_PATHQUERY_H
#define TOLV_DATA_TOOLS_PATHQUERY_H

#include <cstddef>
#include <string>
#include <vector>

#include <tolv/data/dom/INode.h>

namespace tolv {
namespace tools {

/// A filter of a step: [N], [@NAME] or [@NAME='VALUE'].
struct PathFilter {
  enum class Kind { kPosition, kHasAttribute, kAttributeEquals };
  Kind kind = Kind::kPosition;
  /// The 1-based position of kPosition.
  std::size_t position = 0;
  std::string attribute;
  std::string value;
};

/// One step of a PATH: the elements of a name (or of any name, "*") and their filters.
struct PathStep {
  /// Whether the step was reached by "//", any depth below the step before, or by "/".
  bool anyDepth = false;
  /// The element name; "*" for any.
  std::string name;
  /// Applied in order, each to what the ones before it left.
  std::vector<PathFilter> filters;
};

/**
 * The --get PATH of tolv-xml, a small part of XPath over elements; the PATH section of
 * `tolv-xml --help` gives its grammar. The first step is tested against the root.
 */
struct PathQuery {
  /// What is printed of each element that matches.
  enum class Target { kNode, kText, kAttribute };

  /// The PATH as given, for messages; empty when no --get was given.
  std::string text;
  std::vector<PathStep> steps;
  Target target = Target::kNode;
  std::string attribute;
};

/**
 * Fills `query` from `path`. On a PATH outside the grammar, false with `error` set to what
 * was expected, then the PATH and a caret under the character where reading stopped, on
 * lines of their own, escaped for a terminal.
 */
bool parsePathQuery(const std::string& path, PathQuery* query, std::string* error);

/**
 * Every element of the tree of `root` that the query's steps select, in document order and
 * each once, as XPath selects them: "[N]" counts among the children of one element.
 */
std::vector<data::dom::NodePtr> findMatches(const data::dom::NodePtr& root, const PathQuery& query);

}  // namespace tools
}  // namespace tolv

#endif  // TOLV_DATA_TOOLS_PATHQUERY_H
