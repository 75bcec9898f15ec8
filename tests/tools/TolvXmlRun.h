// Runs the tolv-xml program as a user would, for the tests of tests/tools/: what it prints,
// its exit status, and the scratch files of a test process.
#ifndef TOLV_DATA_TESTS_TOOLS_TOLVXMLRUN_H
#define TOLV_DATA_TESTS_TOOLS_TOLVXMLRUN_H

#include <string>
#include <vector>

namespace tolv {
namespace tools {
namespace test {

// Where the tool runs: standard input and output as a user might hand them over.
enum class Setting {
  kPlain,  // input from a file, output to files
  kStandardInputClosed,
  kStandardInputDirectory,
  kOutputFull,         // standard output is /dev/full
  kErrorsFull,         // standard error is /dev/full
  kOutputTerminal,     // standard output is a terminal
  kBrokenPipe,         // standard output is a pipe without reader, SIGPIPE at its default
  kBrokenPipeIgnored,  // the same with SIGPIPE ignored
  kUnprivileged,       // as the user nobody when the test runs as root, so that modes count
  kLittleMemory,       // with 300 MB of address space
  kSparseInput,        // the input followed by NUL bytes up to 64 GiB, in 300 MB as above
  kRandomInput,        // the input followed by random bytes without end, in 300 MB as above
};

struct RunResult {
  int exitStatus = -1;
  std::string out;
  std::string err;
};

/// A path in the test's temporary folder, named after `name` and the test process.
std::string scratchPath(const std::string& name);

/// Whether a child may become the user nobody, where the test runs as root.
bool canDropPrivileges();

/**
 * Whether the user nobody may enter `folder`, where the test runs as root: a TMPDIR of root's
 * own (in a home folder, or made by mktemp -d) keeps every other user out of the scratch files.
 */
bool nobodyMayEnter(const std::string& folder);

/// Whether a pseudo-terminal can be opened for Setting::kOutputTerminal.
bool terminalAvailable();

/**
 * Runs the tool with `arguments` and `input` on its standard input, in the tool's test data
 * folder, so that the file names it prints are short and fixed. An exit status of -1 when
 * the setting could not be arranged; 128 + N for a tool ended by signal N.
 */
RunResult runTool(const std::vector<std::string>& arguments, const std::string& input = "",
                  Setting setting = Setting::kPlain);

}  // namespace test
}  // namespace tools
}  // namespace tolv

#endif  // TOLV_DATA_TESTS_TOOLS_TOLVXMLRUN_H
