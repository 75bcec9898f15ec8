#ifndef TOLV_DATA_TOOLS_OPTIONS_H
#define TOLV_DATA_TOOLS_OPTIONS_H

#include <string>
#include <vector>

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
  /// The --get path, empty when not given.
  std::string getPath;
  /// Files, directories (for --check) and "-" for standard input, in the order given.
  std::vector<std::string> inputs;
};

/// Fills `options` from `argv`; false with `error` set on wrong usage.
bool parseOptions(int argc, char** argv, Options* options, std::string* error);

}  // namespace tools
}  // namespace tolv

#endif  // TOLV_DATA_TOOLS_OPTIONS_H
