#ifndef TOLV_DATA_TOOLS_DOCUMENTLOAD_H
#define TOLV_DATA_TOOLS_DOCUMENTLOAD_H

#include <chrono>
#include <cstddef>
#include <string>

#include <tolv/data/dom/xml/LoadReport.h>
#include <tolv/data/dom/xml/XmlSerializer.h>

namespace tolv {
namespace tools {

/// One document to load: a file, or standard input read beforehand.
struct Input {
  /// The name as given ("-" for standard input), not yet escaped for a terminal.
  std::string name;
  bool fromStandardInput = false;
  /// Standard input's text.
  std::string text;
  /// Why the input cannot be loaded before the library sees it (standard input unreadable,
  /// a directory that could not be walked); empty otherwise.
  std::string failure;
  /// The status the load report gives that failure: the library's for a text too large,
  /// kNothingLoaded for one the tool met itself.
  data::dom::xml::LoadStatus failureStatus = data::dom::xml::LoadStatus::kNothingLoaded;
};

/// Makes the Input for the file `name`.
Input fileInput(const std::string& name);

/// Makes the Input for "-": reads standard input to its end, or up to where the library's
/// reading of its text ends (see TextEnd), or until the library would refuse it as too large;
/// or says why it cannot.
Input readStandardInput();

/// What loading one Input came to.
struct LoadOutcome {
  enum class Verdict { kLoaded, kLoadedWithWarning, kFailed };
  Verdict verdict = Verdict::kFailed;
  /// Why it failed, or what the warning is about; empty for kLoaded.
  std::string problem;
  /// The library's report of the load. A failure the tool met itself (standard input, out
  /// of memory) has the status kNothingLoaded and that failure as its description.
  data::dom::xml::LoadReport report;
  std::size_t bytes = 0;
  std::chrono::duration<double> elapsed{};
};

/**
 * Loads `input` with `serializer` and judges the load report: a partly loaded document is a
 * warning, or with `strict` a failure. Out of memory is a failure, with the serializer reset.
 * On anything but kFailed the serializer holds the document. Standard input's text is handed
 * to the library, which parses it in its own buffer: `input.text` is empty afterwards.
 */
LoadOutcome loadInput(data::dom::xml::XmlSerializer* serializer, Input& input, bool emitSignals,
                      bool strict);

/**
 * What to tell a person about a load, as a line with its line end: "NAME: reason" for a
 * failure, "NAME: warning: ..." for a warning, escaped for a terminal; empty for kLoaded.
 */
std::string outcomeLine(const std::string& name, const LoadOutcome& outcome);

/**
 * The --stats line of a loaded document, without a line end: "NAME: 4 elements,
 * 3 attributes, depth 3, 169 bytes, 0.012 ms, 14.1 MB/s", NAME escaped for a terminal.
 */
std::string statsLine(const std::string& name, const data::dom::INode& root,
                      const LoadOutcome& outcome);

/// The report's description, followed by " at line L, column C" when it names a place.
std::string describe(const data::dom::xml::LoadReport& report);

}  // namespace tools
}  // namespace tolv

#endif  // TOLV_DATA_TOOLS_DOCUMENTLOAD_H
