#include "DocumentLoad.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <tuple>

#include "Escaping.h"

namespace tolv {
namespace tools {
namespace {

using data::dom::xml::LoadStatus;

std::size_t fileSize(const std::string& fileName) {
  struct stat status = {};
  return ::stat(fileName.c_str(), &status) == 0 ? static_cast<std::size_t>(status.st_size) : 0;
}

std::string standardInputFailure(int error) {
  if (error == EBADF) return "standard input is closed";
  if (error == EISDIR) return "standard input is a directory";
  return std::string("standard input cannot be read: ") + std::strerror(error);
}

// A text ends at its first NUL byte, or in UTF-16 or UTF-32 at its first NUL character, a
// unit of NUL bytes at a multiple of its width. Four NUL bytes at a multiple of four end it
// in each of them, whichever the library finds: the offset past the first such word that
// ends at or after `from`, npos while there is none. Standard input may be endless, as
// /dev/zero is; read up to there, it gives the same text as read to its end.
std::size_t endOfEveryText(const std::string& bytes, std::size_t from) {
  constexpr std::size_t kWord = 4;
  constexpr char kNulWord[kWord] = {};
  for (std::size_t word = from - from % kWord; word + kWord <= bytes.size(); word += kWord) {
    if (std::memcmp(bytes.data() + word, kNulWord, kWord) == 0) return word + kWord;
  }
  return std::string::npos;
}

// Past those four NUL bytes nothing of a text counts but whether its length is even, which
// tells a mark-less UTF-16 text from an 8-bit one where its second character has both bytes
// set. Where the text cut there loads alike at either length, the rest cannot change it.
bool lengthCannotCount(const std::string& cut) {
  const auto outcomeOf = [](const std::string& text) {
    data::dom::xml::XmlSerializer serializer;
    const bool loaded = serializer.parseData(text, false);
    const data::dom::xml::LoadReport& report = serializer.getLoadReport();
    return std::make_tuple(loaded, report.status, report.description, report.line, report.column);
  };
  return outcomeOf(cut) == outcomeOf(cut + 'x');
}

LoadOutcome judge(const data::dom::xml::LoadReport& report, bool loaded, bool strict) {
  LoadOutcome outcome;
  outcome.report = report;
  if (!loaded) {
    if (outcome.report.description.empty()) outcome.report.description = "could not be loaded";
    outcome.problem = describe(outcome.report);
  } else if (report.status == LoadStatus::kLoadedPartly ||
             report.status == LoadStatus::kNotWellFormed) {
    outcome.verdict =
        strict ? LoadOutcome::Verdict::kFailed : LoadOutcome::Verdict::kLoadedWithWarning;
    outcome.problem = report.status == LoadStatus::kNotWellFormed
                          ? "not well-formed XML: " + describe(report)
                          : describe(report);
  } else {
    outcome.verdict = LoadOutcome::Verdict::kLoaded;
  }
  return outcome;
}

LoadOutcome failedByTheTool(const std::string& problem) {
  LoadOutcome outcome;
  outcome.problem = problem;
  outcome.report.description = problem;
  return outcome;
}

struct TreeStats {
  std::size_t elements = 0;
  std::size_t attributes = 0;
  std::size_t depth = 0;
};

void measure(const data::dom::INode& node, std::size_t depth, TreeStats* stats) {
  ++stats->elements;
  stats->attributes += node.getAttributes().size();
  stats->depth = std::max(stats->depth, depth);
  for (const data::dom::NodePtr& child : node.getNodes()) measure(*child, depth + 1, stats);
}

}  // namespace

Input fileInput(const std::string& name) {
  Input input;
  input.name = name;
  return input;
}

Input readStandardInput() {
  Input input;
  input.name = "-";
  input.fromStandardInput = true;
  struct stat status = {};
  if (::fstat(STDIN_FILENO, &status) != 0) {
    input.failure = standardInputFailure(errno);
    return input;
  }
  if (S_ISDIR(status.st_mode)) {
    input.failure = standardInputFailure(EISDIR);
    return input;
  }
  try {
    std::array<char, 1 << 16> buffer;
    bool mayStop = true;
    for (;;) {
      const ssize_t got = ::read(STDIN_FILENO, buffer.data(), buffer.size());
      if (got > 0) {
        const std::size_t scanned = input.text.size();
        input.text.append(buffer.data(), static_cast<std::size_t>(got));
        const std::size_t end = mayStop ? endOfEveryText(input.text, scanned) : std::string::npos;
        if (end == std::string::npos) continue;
        mayStop = lengthCannotCount(input.text.substr(0, end));
        if (!mayStop) continue;
        input.text.resize(end);
        break;
      } else if (got == 0) {
        break;
      } else if (errno != EINTR) {
        input.failure = standardInputFailure(errno);
        break;
      }
    }
  } catch (const std::bad_alloc&) {
    input.failure = "out of memory";
  }
  if (!input.failure.empty()) std::string().swap(input.text);
  return input;
}

LoadOutcome loadInput(data::dom::xml::XmlSerializer* serializer, const Input& input,
                      bool emitSignals, bool strict) {
  if (!input.failure.empty()) {
    serializer->reset();
    return failedByTheTool(input.failure);
  }
  try {
    const auto start = std::chrono::steady_clock::now();
    const bool loaded = input.fromStandardInput ? serializer->parseData(input.text, emitSignals)
                                                : serializer->parse(input.name, emitSignals);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    LoadOutcome outcome = judge(serializer->getLoadReport(), loaded, strict);
    if (outcome.verdict == LoadOutcome::Verdict::kFailed) serializer->reset();
    outcome.elapsed = elapsed;
    outcome.bytes = input.fromStandardInput ? input.text.size() : fileSize(input.name);
    return outcome;
  } catch (const std::bad_alloc&) {
    serializer->reset();
    return failedByTheTool("out of memory");
  }
}

std::string outcomeLine(const std::string& name, const LoadOutcome& outcome) {
  if (outcome.verdict == LoadOutcome::Verdict::kLoaded) return {};
  const char* kind = outcome.verdict == LoadOutcome::Verdict::kLoadedWithWarning ? "warning: " : "";
  return escapeTerminal(name) + ": " + kind + escapeTerminal(outcome.problem) + '\n';
}

std::string statsLine(const std::string& name, const data::dom::INode& root,
                      const LoadOutcome& outcome) {
  TreeStats stats;
  measure(root, 1, &stats);
  const double seconds = outcome.elapsed.count();
  const double megabytesPerSecond =
      seconds > 0 ? static_cast<double>(outcome.bytes) / 1e6 / seconds : 0;
  char timing[64];
  std::snprintf(timing, sizeof timing, "%.3f ms, %.1f MB/s", seconds * 1e3, megabytesPerSecond);
  return escapeTerminal(name) + ": " + std::to_string(stats.elements) + " elements, " +
         std::to_string(stats.attributes) + " attributes, depth " + std::to_string(stats.depth) +
         ", " + std::to_string(outcome.bytes) + " bytes, " + timing;
}

std::string describe(const data::dom::xml::LoadReport& report) {
  std::string description = report.description;
  if (report.line > 0) {
    description +=
        " at line " + std::to_string(report.line) + ", column " + std::to_string(report.column);
  }
  return description;
}

}  // namespace tools
}  // namespace tolv
