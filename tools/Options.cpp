#include "Options.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Escaping.h"

namespace tolv {
namespace tools {
namespace {

bool setMode(OutputMode mode, Options* options, std::string* error) {
  // kTree doubles as "no mode chosen yet": --json twice passes, --json with --check does not.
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
  } else if (argument == "--full") {
    options->full = true;
  } else if (argument == "--strict") {
    options->strict = true;
  } else if (argument == "--help" || argument == "-h") {
    options->help = true;
  } else if (argument == "--version") {
    options->version = true;
  } else {
    return false;
  }
  return true;
}

// An option with a value, given as "--get PATH", "--get=PATH", "-j 4" or "-j4"; false when
// `argument` is not `name`. `*value` is null when the value is missing.
bool takeValue(const char* name, int argc, char** argv, int* i, const char** value) {
  const char* argument = argv[*i];
  const std::size_t length = std::strlen(name);
  if (std::strncmp(argument, name, length) != 0) return false;
  const char* rest = argument + length;
  const bool shortName = name[1] != '-';
  // A value in the next argument is consumed by moving the caller's index, even if it starts with
  // a dash: --get --json takes --json as the PATH.
  if (*rest == '\0') {
    *value = *i + 1 < argc ? argv[++*i] : nullptr;
  } else if (shortName || *rest == '=') {
    *value = shortName ? rest : rest + 1;
  } else {
    // A longer word that merely begins with the name, such as --getter, is left for the later
    // checks.
    return false;
  }
  return true;
}

// An option that takes one value is given once: a second value is wrong usage, so that a
// run never quietly drops one of two values the user meant.
bool takeOnce(const char* name, bool* given, std::string* error) {
  if (*given) {
    *error = std::string(name) + " is given more than once";
    return false;
  }
  *given = true;
  return true;
}

bool isDigits(const char* value) {
  return *value != '\0' && std::all_of(value, value + std::strlen(value),
                                       [](char c) { return c >= '0' && c <= '9'; });
}

// Digits only: strtol() alone would take leading white space and a sign too.
bool parseJobs(const char* value, Options* options, std::string* error) {
  const long jobs = value != nullptr && isDigits(value) ? std::strtol(value, nullptr, 10) : 0;
  if (jobs < 1 || jobs > 4096) {
    *error = "-j needs a number of threads from 1 to 4096";
    return false;
  }
  options->jobs = static_cast<unsigned>(jobs);
  return true;
}

// Characters a terminal shows for `text`, which escapeTerminal() has made valid UTF-8.
std::size_t shownWidth(const std::string& text) {
  std::size_t width = 0;
  for (const char c : text) width += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return width;
}

// What is wrong with `path`, then its text and a caret under where, each on a line of its own.
std::string pathError(const std::string& text, const data::dom::xml::Path& path) {
  const std::string shown = escapeTerminal(text);
  const std::size_t caret = shownWidth(escapeTerminal(text.substr(0, path.errorOffset())));
  return "--get PATH: " + path.error() + "\n  " + shown + "\n  " + std::string(caret, ' ') + '^';
}

bool parseGet(const char* value, Options* options, std::string* error) {
  if (value == nullptr || *value == '\0') {
    *error = "--get needs a PATH";
    return false;
  }
  options->pathText = value;
  options->path.emplace(options->pathText);
  if (options->path->valid()) return true;
  *error = pathError(options->pathText, *options->path);
  return false;
}

bool checkCombination(const Options& options, bool jobsGiven, std::string* error) {
  if (options.help || options.version) return true;
  if (options.path && (options.mode == OutputMode::kEvents || options.mode == OutputMode::kCheck)) {
    *error = "--get works with the tree and --json only";
    return false;
  }
  if (jobsGiven && options.mode != OutputMode::kCheck) {
    *error = "-j works with --check only";
    return false;
  }
  if (options.full && options.mode != OutputMode::kTree) {
    *error = "--full works with the tree only";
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
  bool jobsGiven = false;
  bool getGiven = false;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    // After "--" even an argument like --json is an input. An empty argument counts as an input
    // too.
    if (onlyInputs || argument == "-" || argument.empty() || argument[0] != '-') {
      options->inputs.push_back(argument);
      continue;
    }
    const char* value = nullptr;
    bool ok = true;
    if (argument == "--") {
      onlyInputs = true;
    } else if (takeValue("--get", argc, argv, &i, &value)) {
      ok = takeOnce("--get", &getGiven, error) && parseGet(value, options, error);
    } else if (takeValue("--jobs", argc, argv, &i, &value) ||
               takeValue("-j", argc, argv, &i, &value)) {
      // --jobs and -j share one flag, so giving each of them once is refused as a repetition.
      ok = takeOnce("-j", &jobsGiven, error) && parseJobs(value, options, error);
    } else if (!applyFlag(argument, options, error, &ok)) {
      *error = "unknown option " + escapeTerminal(argument);
      return false;
    }
    if (!ok) return false;
  }
  return checkCombination(*options, jobsGiven, error);
}

}  // namespace tools
}  // namespace tolv
