#ifndef TOLV_DATA_DOM_XML_PATHPARSER_H
#define TOLV_DATA_DOM_XML_PATHPARSER_H

#include <cstddef>
#include <string>
#include <vector>

namespace tolv {
namespace data {
namespace dom {
namespace xml {

/// A filter of a step: [N], [@NAME] or [@NAME='VALUE'].
struct PathFilter {
  enum class Kind { kPosition, kHasAttribute, kAttributeEquals };
  Kind kind = Kind::kPosition;
  /// The 1-based position of kPosition.
  std::size_t position = 0;
  std::string attribute;
  std::string value;
};

/// One step of a path: the elements of a name (or of any name) and their filters.
struct PathStep {
  /// How the step tests an element's name.
  enum class NameTest {
    kAny,        ///< "*"
    kExact,      ///< NAME, as written
    kAnyPrefix,  ///< "*:NAME": NAME, or NAME after a prefix and a colon
  };
  /// Whether the step was reached by "//", any depth below the step before, or by "/".
  bool anyDepth = false;
  NameTest test = NameTest::kExact;
  /// The name of kExact, or the NAME of kAnyPrefix.
  std::string name;
  /// Applied in order, each to what the ones before it left; none repeats an attribute
  /// filter before it, which could change nothing.
  std::vector<PathFilter> filters;
};

/// A path as the grammar of Path.h reads it.
struct CompiledPath {
  /// What is selected of each element the steps select.
  enum class Target { kNode, kText, kAttribute };

  std::vector<PathStep> steps;
  Target target = Target::kNode;
  /// The attribute of kAttribute.
  std::string attribute;
  /// Empty when the text is inside the grammar.
  std::string error;
  std::size_t errorOffset = 0;
};

/**
 * Reads `text` into `path`, which must be new. On a text outside the grammar, false with
 * the path's error set to what was expected and its errorOffset to the byte where reading
 * stopped; its steps are then to be ignored.
 */
bool parsePath(const std::string& text, CompiledPath* path);

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv

#endif  // TOLV_DATA_DOM_XML_PATHPARSER_H
