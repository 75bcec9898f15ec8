#ifndef TOLV_DATA_TOOLS_OPTIONS_H
#define TOLV_DATA_TOOLS_OPTIONS_H

#include <optional>
#include <string>
#include <vector>

#include <tolv/data/dom/xml/Path.h>

namespace tolv {
namespace tools {

/// What tolv-xml prints for each document it loads.
enum class OutputMode { kTree, kJson, kEvents, kCheck };

/// The parsed command line of tolv-xml.
struct Options {
  OutputMode mode = OutputMode::kTree;
  bool stats = false;
  bool help = false;
  bool version = false;
  /// Element texts in the tree are printed whole, not cut.
  bool full = false;
  /// A partly loaded document counts as a failure, not a warning.
  bool strict = false;
  /// Threads of --check; 0 for one per core.
  unsigned jobs = 0;
  /// The --get PATH as given, for messages; empty when not given.
  std::string pathText;
  /// The --get PATH compiled, when given.
  std::optional<data::dom::xml::Path> path;
  /// Files, directories (for --check) and "-" for standard input, in the order given.
  std::vector<std::string> inputs;
};

/// Fills `options` from `argv`; false on wrong usage, with `error` set to lines ready for a
/// terminal (what they quote of the arguments is escaped), without the last line end.
bool parseOptions(int argc, char** argv, Options* options, std::string* error);

}  // namespace tools
}  // namespace tolv

#endif  // TOLV_DATA_TOOLS_OPTIONS_H
