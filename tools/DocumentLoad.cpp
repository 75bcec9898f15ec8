/*
 * Turns an input into a loaded document with a verdict, and words the lines that report it.
 * Standard input is read into memory beforehand, while a file stays a mere name until loadInput()
 * passes it to the serializer. A failure met while reading travels inside the Input, and
 * loadInput() turns it into a failed outcome without starting a parse. The statistics come from a
 * separate walk over the loaded tree.
 */
#include "DocumentLoad.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include <tolv/data/dom/xml/XmlNode.h>

#include "Escaping.h"
#include "TextEnd.h"

namespace tolv {
namespace tools {
namespace {

using data::dom::xml::LoadStatus;

// Serves the statistics only: a file that cannot be examined counts as 0 bytes, and the parse that
// follows decides whether the load fails.
std::size_t fileSize(const std::string& fileName) {
  struct stat status = {};
  return ::stat(fileName.c_str(), &status) == 0 ? static_cast<std::size_t>(status.st_size) : 0;
}

// Takes an errno value. EISDIR comes either from the check before reading or from read itself, and
// both get the same wording.
std::string standardInputFailure(int error) {
  if (error == EBADF) return "standard input is closed";
  if (error == EISDIR) return "standard input is a directory";
  return std::string("standard input cannot be read: ") + std::strerror(error);
}

// Appends, keeping room for the 16 NUL bytes the library pads a text with when it takes the
// string over, so that it need not copy it to a larger buffer; the capacity doubles.
void appendWithRoom(std::string* text, const char* bytes, std::size_t size) {
  constexpr std::size_t kPadding = 16;
  const std::size_t needed = text->size() + size + kPadding;
  // A first read of 65536 bytes needs 65552 with the padding. If the capacity is then exactly
  // that, a second full read needs 131088 and reserves 131104, twice the old capacity. Doubling
  // keeps the total copying proportional to the length of the text.
  if (needed > text->capacity()) text->reserve(std::max(needed, 2 * text->capacity()));
  text->append(bytes, size);
}

LoadOutcome judge(const data::dom::xml::LoadReport& report, bool loaded, bool strict) {
  LoadOutcome outcome;
  outcome.report = report;
  // The verdict starts as kFailed, so this branch leaves it alone. An empty description is filled
  // in first, so that the problem and the stored report say the same.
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

// Bytes and elapsed time stay zero, and the verdict keeps its default, kFailed.
LoadOutcome failedByTheTool(const std::string& problem,
                            LoadStatus status = LoadStatus::kNothingLoaded) {
  LoadOutcome outcome;
  outcome.problem = problem;
  outcome.report.status = status;
  outcome.report.description = problem;
  return outcome;
}

struct TreeStats {
  std::size_t elements = 0;
  std::size_t attributes = 0;
  std::size_t depth = 0;
};

// An XmlNode counts its attributes without making their map, which a large tree would pay
// for in memory.
std::size_t attributeCount(const data::dom::INode& node) {
  const auto* const xmlNode = dynamic_cast<const data::dom::xml::XmlNode*>(&node);
  return xmlNode != nullptr ? xmlNode->getAttributeCount() : node.getAttributes().size();
}

// Visits a node before its children and recurses once per level, so stack use grows with the depth
// of the tree. The depth passed in is the node's own level, not a count of levels below it.
void measure(const data::dom::INode& node, std::size_t depth, TreeStats* stats) {
  ++stats->elements;
  stats->attributes += attributeCount(node);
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
  // Asking for the status first finds a closed descriptor or a directory before any buffer is set
  // up.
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
    TextEnd end;
    for (;;) {
      const ssize_t got = ::read(STDIN_FILENO, buffer.data(), buffer.size());
      if (got > 0) {
        appendWithRoom(&input.text, buffer.data(), static_cast<std::size_t>(got));
        // The search gets all the text so far, not just the new chunk, and the same TextEnd object
        // serves every round. npos means that no end has been found yet.
        const std::size_t length = end.endIn(input.text);
        if (length != std::string::npos) {
          // Drops what the last read brought in beyond the end; input after that is left unread.
          input.text.resize(length);
          break;
        }
        if (!end.tooLarge()) continue;
        // The library would give this report for the whole text, whatever follows.
        input.failure = "more lines, or a longer line, than TinyXML can count";
        input.failureStatus = LoadStatus::kTooLarge;
        break;
      } else if (got == 0) {
        break;
      } else if (errno != EINTR) {
        // An interrupted read (EINTR) does not come here: the loop simply reads again and keeps
        // the text gathered so far.
        input.failure = standardInputFailure(errno);
        break;
      }
    }
  } catch (const std::bad_alloc&) {
    input.failure = "out of memory";
  }
  // Swapping with a temporary gives the memory back, where clear() could keep the capacity. A
  // failed input thus carries no partial text.
  if (!input.failure.empty()) std::string().swap(input.text);
  return input;
}

LoadOutcome loadInput(data::dom::xml::XmlSerializer* serializer, Input& input, bool emitSignals,
                      bool strict) {
  if (!input.failure.empty()) {
    // The serializer may still hold the document of an earlier load; after a failure it must not
    // pass for this one.
    serializer->reset();
    return failedByTheTool(input.failure, input.failureStatus);
  }
  try {
    // The size has to be taken before the parse, since the text is moved away there.
    const std::size_t bytes = input.fromStandardInput ? input.text.size() : fileSize(input.name);
    // The clock covers the library's call alone. For a file that includes reading it, but for
    // standard input the reading was done earlier and is not counted.
    const auto start = std::chrono::steady_clock::now();
    // Standard input's text is handed over, so that the library parses it where it is.
    const bool loaded = input.fromStandardInput
                            ? serializer->parseData(std::move(input.text), emitSignals)
                            : serializer->parse(input.name, emitSignals);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    LoadOutcome outcome = judge(serializer->getLoadReport(), loaded, strict);
    // Matters with strict, where the library did load something but the verdict is still a
    // failure. judge() has copied the report by now, so the outcome does not depend on what the
    // reset leaves.
    if (outcome.verdict == LoadOutcome::Verdict::kFailed) serializer->reset();
    outcome.elapsed = elapsed;
    outcome.bytes = bytes;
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
  // The root counts as level 1, so a root without children gives depth 1.
  measure(root, 1, &stats);
  const double seconds = outcome.elapsed.count();
  // Megabytes are decimal: 169 bytes in 0.012 ms is 0.000169 MB over 0.000012 s, about 14.1 MB/s.
  // A clock that did not advance gives 0 instead of a division by zero.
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
