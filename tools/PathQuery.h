#ifndef TOLV_DATA_TOOLS_PATHQUERY_H
#define TOLV_DATA_TOOLS_PATHQUERY_H

#include <string>
#include <vector>

#include <tolv/data/dom/INode.h>

namespace tolv {
namespace tools {

/**
 * The --get PATH of tolv-xml: element names from the root down (catalog/book/title, the
 * first the root's, an optional leading /), then optionally /text() for the elements' text
 * or @ATTR for one attribute's value.
 */
struct PathQuery {
  /// What is printed of each element that matches.
  enum class Target { kNode, kText, kAttribute };

  /// The PATH as given, for messages; empty when no --get was given.
  std::string text;
  std::vector<std::string> names;
  Target target = Target::kNode;
  std::string attribute;
};

/// Fills `query` from `path`; false with `error` set when it has an empty step or name.
bool parsePathQuery(const std::string& path, PathQuery* query, std::string* error);

/**
 * Every element below `root` (or `root` itself) whose names from the root match the
 * query's names, in document order: each step follows every child of that name.
 */
std::vector<data::dom::NodePtr> findMatches(const data::dom::NodePtr& root, const PathQuery& query);

}  // namespace tools
}  // namespace tolv

#endif  // TOLV_DATA_TOOLS_PATHQUERY_H
