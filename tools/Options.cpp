#include "Options.h"

#include <cstring>

namespace tolv {
namespace tools {
namespace {

bool setMode(OutputMode mode, Options* options, std::string* error) {
  if (options->mode != OutputMode::kTree && options->mode != mode) {
    *error = "--json, --events and --check exclude each other";
    return false;
  }
  options->mode = mode;
  return true;
}

// Options that take no value; false when `argument` is none of them.
bool applyFlag(const std::string& argument, Options* options, std::string* error, bool* ok) {
  *ok = true;
  if (argument == "--json") {
    *ok = setMode(OutputMode::kJson, options, error);
  } else if (argument == "--events") {
    *ok = setMode(OutputMode::kEvents, options, error);
  } else if (argument == "--check") {
    *ok = setMode(OutputMode::kCheck, options, error);
  } else if (argument == "--stats") {
    options->stats = true;
  } else if (argument == "--help" || argument == "-h") {
    options->help = true;
  } else if (argument == "--version") {
    options->version = true;
  } else {
    return false;
  }
  return true;
}

bool checkCombination(const Options& options, std::string* error) {
  if (options.help || options.version) return true;
  if (!options.getPath.empty() &&
      (options.mode == OutputMode::kEvents || options.mode == OutputMode::kCheck)) {
    *error = "--get works with the tree and --json only";
    return false;
  }
  if (options.inputs.empty()) {
    *error = "no FILE given";
    return false;
  }
  return true;
}

}  // namespace

bool parseOptions(int argc, char** argv, Options* options, std::string* error) {
  bool onlyInputs = false;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (onlyInputs || argument == "-" || argument.empty() || argument[0] != '-') {
      options->inputs.push_back(argument);
      continue;
    }
    bool ok = true;
    if (argument == "--") {
      onlyInputs = true;
    } else if (argument == "--get" || argument.rfind("--get=", 0) == 0) {
      const bool inlineValue = argument.size() > std::strlen("--get");
      if (!inlineValue && i + 1 == argc) {
        *error = "--get needs a PATH";
        return false;
      }
      options->getPath = inlineValue ? argument.substr(std::strlen("--get=")) : argv[++i];
      if (options->getPath.empty()) {
        *error = "--get needs a PATH";
        return false;
      }
    } else if (!applyFlag(argument, options, error, &ok)) {
      *error = "unknown option " + argument;
      return false;
    }
    if (!ok) return false;
  }
  return checkCombination(*options, error);
}

}  // namespace tools
}  // namespace tolv
