/*
 * Splits a --get path into element names plus a target, then walks a tree by those names, one
 * level per step. parsePathQuery has to succeed first, because findMatches takes the first name
 * without checking that there is one.
 */
#include "PathQuery.h"

#include <algorithm>

namespace tolv {
namespace tools {
namespace {

const char kTextStep[] = "/text()";

bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

bool parsePathQuery(const std::string& path, PathQuery* query, std::string* error) {
  query->text = path;
  std::string names = path[0] == '/' ? path.substr(1) : path;
  const std::size_t at = names.find('@');
  if (at != std::string::npos) {
    query->target = PathQuery::Target::kAttribute;
    query->attribute = names.substr(at + 1);
    names.resize(at);
  } else if (endsWith(names, kTextStep)) {
    query->target = PathQuery::Target::kText;
    names.resize(names.size() - std::string(kTextStep).size());
  }
  // The bound is <= so that an empty last step is kept: "a/" gives "a" and "", which the check
  // below refuses, while "a/b" runs with begin 0 and 2 and stops at 4. Names are appended, so the
  // query must come in without any.
  for (std::size_t begin = 0; begin <= names.size();) {
    const std::size_t end = std::min(names.find('/', begin), names.size());
    query->names.push_back(names.substr(begin, end - begin));
    begin = end + 1;
  }
  for (const std::string& name : query->names) {
    if (name.empty()) {
      *error = "--get PATH has an empty step: " + path;
      return false;
    }
  }
  if (query->target == PathQuery::Target::kAttribute && query->attribute.empty()) {
    *error = "--get PATH@ATTR needs an attribute name: " + path;
    return false;
  }
  return true;
}

std::vector<data::dom::NodePtr> findMatches(const data::dom::NodePtr& root,
                                            const PathQuery& query) {
  std::vector<data::dom::NodePtr> matches;
  if (root->getName() == query.names.front()) matches.push_back(root);
  for (std::size_t step = 1; step < query.names.size() && !matches.empty(); ++step) {
    std::vector<data::dom::NodePtr> next;
    for (const data::dom::NodePtr& node : matches) {
      for (const data::dom::NodePtr& child : node->getNodes()) {
        if (child->getName() == query.names[step]) next.push_back(child);
      }
    }
    // The matches of one step all lie at the same depth, so taking parents in order and their
    // children in order keeps document order.
    matches.swap(next);
  }
  return matches;
}

}  // namespace tools
}  // namespace tolv
