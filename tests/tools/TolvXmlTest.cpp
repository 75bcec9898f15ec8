// Runs the tolv-xml program as a user would and compares what it prints and its exit status.
#include <fcntl.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "TestHelpers.h"

namespace {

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
};

struct RunResult {
  int exitStatus = -1;
  std::string out;
  std::string err;
};

std::string readWhole(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::string scratchPath(const std::string& name) {
  return testing::TempDir() + "tolv-xml-test-" + std::to_string(::getpid()) + "-" + name;
}

std::string scratchFile(const std::string& name, const std::string& content) {
  std::string path = scratchPath(name);
  std::ofstream(path, std::ios::binary) << content;
  return path;
}

void redirect(const std::string& path, int flags, int fd) {
  const int opened = ::open(path.c_str(), flags, 0600);
  if (opened < 0 || ::dup2(opened, fd) < 0) ::_exit(127);
  ::close(opened);
}

// The child's side of `setting`, between fork and exec; `terminal` is the pty's other end.
void arrange(Setting setting, int terminal) {
  int brokenPipe[2];
  switch (setting) {
    case Setting::kStandardInputClosed:
      ::close(STDIN_FILENO);
      break;
    case Setting::kStandardInputDirectory:
      redirect("/", O_RDONLY | O_DIRECTORY, STDIN_FILENO);
      break;
    case Setting::kOutputFull:
      redirect("/dev/full", O_WRONLY, STDOUT_FILENO);
      break;
    case Setting::kErrorsFull:
      redirect("/dev/full", O_WRONLY, STDERR_FILENO);
      break;
    case Setting::kOutputTerminal:
      if (::dup2(terminal, STDOUT_FILENO) < 0) ::_exit(127);
      break;
    case Setting::kBrokenPipe:
    case Setting::kBrokenPipeIgnored:
      if (::pipe(brokenPipe) != 0 || ::dup2(brokenPipe[1], STDOUT_FILENO) < 0) ::_exit(127);
      ::close(brokenPipe[0]);
      ::signal(SIGPIPE, setting == Setting::kBrokenPipe ? SIG_DFL : SIG_IGN);
      break;
    case Setting::kUnprivileged:
      if (::getuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(127);
      break;
    case Setting::kLittleMemory: {
      const rlimit limit{300u << 20, 300u << 20};
      if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(127);
      break;
    }
    case Setting::kPlain:
      break;
  }
}

// A pseudo-terminal in raw mode, so that what the tool writes comes back unchanged.
bool openTerminal(int* controller, int* terminal) {
  termios mode{};
  ::cfmakeraw(&mode);
  return ::openpty(controller, terminal, nullptr, &mode, nullptr) == 0;
}

// Whether a child may become the user nobody, where the test runs as root.
bool canDropPrivileges() {
  if (::getuid() != 0) return true;
  const pid_t child = ::fork();
  if (child == 0) ::_exit(::setgid(65534) == 0 && ::setuid(65534) == 0 ? 0 : 1);
  int status = 0;
  return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

bool terminalAvailable() {
  int controller = -1;
  int terminal = -1;
  if (!openTerminal(&controller, &terminal)) return false;
  ::close(controller);
  ::close(terminal);
  return true;
}

std::string readAll(int fd) {
  std::string text;
  char buffer[4096];
  for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<std::size_t>(got));
  return text;
}

bool copyFile(const std::string& from, const std::string& to, mode_t mode) {
  std::ifstream source(from, std::ios::binary);
  std::ofstream target(to, std::ios::binary);
  target << source.rdbuf();
  target.close();
  return source && target && ::chmod(to.c_str(), mode) == 0;
}

// The build tree may lie where only its owner can go (a home folder, a folder of mktemp -d),
// so the user nobody runs a copy of the tool, and of the library it loads, from a folder of
// its own that everyone may enter; that folder is also its working folder. Empty on failure.
std::string unprivilegedCopy(const std::string& folder) {
  if (::mkdir(folder.c_str(), 0755) != 0 || ::chmod(folder.c_str(), 0755) != 0) return "";
  std::string program = folder + "/tolv-xml";
  if (!copyFile(TOLV_DATA_TOOL_PATH, program, 0755)) return "";
#ifdef TOLV_DATA_LIBRARY_PATH
  if (!copyFile(TOLV_DATA_LIBRARY_PATH, folder + "/" + TOLV_DATA_LIBRARY_NAME, 0644)) return "";
#endif
  return program;
}

void removeUnprivilegedCopy(const std::string& folder) {
  std::remove((folder + "/tolv-xml").c_str());
#ifdef TOLV_DATA_LIBRARY_PATH
  std::remove((folder + "/" + TOLV_DATA_LIBRARY_NAME).c_str());
#endif
  ::rmdir(folder.c_str());
}

// Runs the tool in the test data folder, so that the file names it prints are short and fixed.
RunResult runTool(const std::vector<std::string>& arguments, const std::string& input = "",
                  Setting setting = Setting::kPlain) {
  const bool asNobody = setting == Setting::kUnprivileged && ::getuid() == 0;
  const std::string copyFolder = scratchPath("program");
  std::string program = TOLV_DATA_TOOL_PATH;
  std::string workingFolder = TOLV_DATA_TOOL_DATA_DIR;
  if (asNobody) {
    program = unprivilegedCopy(copyFolder);
    workingFolder = copyFolder;
    if (program.empty()) {
      removeUnprivilegedCopy(copyFolder);
      return {};
    }
  }
  const std::string in = scratchFile("in", input);
  const std::string out = scratchFile("out", "");
  const std::string err = scratchFile("err", "");
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  int controller = -1;
  int terminal = -1;
  if (setting == Setting::kOutputTerminal && !openTerminal(&controller, &terminal)) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    if (::chdir(workingFolder.c_str()) != 0) ::_exit(127);
    if (asNobody) ::setenv("LD_LIBRARY_PATH", copyFolder.c_str(), 1);
    redirect(in, O_RDONLY, STDIN_FILENO);
    redirect(out, O_WRONLY | O_TRUNC, STDOUT_FILENO);
    redirect(err, O_WRONLY | O_TRUNC, STDERR_FILENO);
    arrange(setting, terminal);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  RunResult result;
  if (terminal >= 0) {
    ::close(terminal);
    result.out = readAll(controller);  // Ends when the tool has closed its side.
    ::close(controller);
  }
  int status = 0;
  if (child > 0 && ::waitpid(child, &status, 0) == child) {
    if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.exitStatus = 128 + WTERMSIG(status);
  }
  if (terminal < 0) result.out = readWhole(out);
  result.err = readWhole(err);
  for (const std::string& path : {in, out, err}) std::remove(path.c_str());
  if (asNobody) removeUnprivilegedCopy(copyFolder);
  return result;
}

using tolv::data::dom::test::nested;
using tolv::data::dom::test::withAttributes;

struct Invocation {
  const char* name;
  std::vector<std::string> arguments;
  std::string input;
  int exitStatus;
  std::string out;
  std::string err;
  // Where the output holds timings or long help texts, only its start is compared.
  bool startsOnly = false;
  Setting setting = Setting::kPlain;
};

std::ostream& operator<<(std::ostream& os, const Invocation& invocation) {
  return os << invocation.name;
}

const char kSmallTree[] =
    "library name=\"Tolv &amp; Co\" open=\"yes\"\n"
    "  book id=\"b1\"\n"
    "    title \"Aniara\"\n"
    "  shelf\n";

const char kUsageStart[] = "usage: tolv-xml ";

// The check folder, walked depth first with each folder's entries in byte-wise name order.
const char kCheckFailure[] =
    "check/sub/bad.xml: Error reading end tag: </bad> does not match <unclosed> (opened at line "
    "2, column 3) at line 3, column 1\n";

std::string repeated(const std::string& text, int count) {
  std::string result;
  for (int i = 0; i < count; ++i) result += text;
  return result;
}

// Arguments and outputs name files of the scratch folder that the suite sets up as @S@.
const char kScratch[] = "@S@";

const Invocation kInvocations[] = {
    {"TreeOfFile", {"small.xml"}, "", 0, kSmallTree, ""},
    {"TreeOfStandardInput", {"-"}, "<a y='2' x='1'><b/></a>", 0, "a x=\"1\" y=\"2\"\n  b\n", ""},
    {"TreeEscapesValues",
     {"-"},
     "<a t='x&#9;y&lt;&amp;&quot;&#1;'/>",
     0,
     "a t=\"x&#x9;y&lt;&amp;&quot;&#x1;\"\n",
     ""},
    // ESC, a C1 control (CSI, U+009B) and a byte that is not UTF-8 reach no terminal.
    {"TreeEscapesControlsAndBytesThatAreNotUtf8",
     {"-"},
     "<a\xc2\x9b t='\x1b[2J\xff'>\xc2\x85"
     "caf\xc3\xa9</a\xc2\x9b>",
     0,
     "a&#x9B; t=\"&#x1B;[2J&#xFF;\" \"&#x85;caf\xc3\xa9\"\n",
     ""},
    {"TreeCutsLongTextWithoutSplittingCharacters",
     {"-"},
     "<a>" + repeated("\xc3\xa9", 61) + "</a>",
     0,
     "a \"" + repeated("\xc3\xa9", 60) + "\"...\n",
     ""},
    {"TreeKeepsTextOfSixtyCharacters",
     {"-"},
     "<a>" + repeated("x", 60) + "</a>",
     0,
     "a \"" + repeated("x", 60) + "\"\n",
     ""},
    {"FullPrintsWholeText",
     {"--full", "-"},
     "<a>" + repeated("x", 61) + "</a>",
     0,
     "a \"" + repeated("x", 61) + "\"\n",
     ""},
    {"MissingFile", {"missing.xml"}, "", 1, "", "missing.xml: no such file\n"},
    {"DirectoryIsNoDocument", {"check"}, "", 1, "", "check: not a regular file\n"},
    // A file under /proc claims a size of 0 and is read as its text.
    {"FileOfUnknownSize",
     {"/proc/self/status"},
     "",
     1,
     "",
     "/proc/self/status: no root element: the text holds no markup at line 1, column 1\n"},
    {"MalformedFileWithLineAndColumn",
     {"malformed.xml"},
     "",
     1,
     "",
     "malformed.xml: Error reading end tag: </a> does not match <b> (opened at line 2, column 3) "
     "at line 3, column 1\n"},
    {"MalformedInputWithLineAndColumn",
     {"-"},
     "<a>\n\t<b x=\"1\" y>\n</a>",
     1,
     "",
     "-: Error reading Attributes: attribute y has no value at line 2, column 12\n"},
    {"CommentOnlyHasNoRoot",
     {"-"},
     "<?xml version=\"1.0\"?><!-- none -->",
     1,
     "",
     "-: no root element\n"},
    {"EmptyInput", {"-"}, "", 1, "", "-: empty\n"},
    {"WhiteSpaceOnlyInput", {"-"}, " \n\t", 1, "", "-: nothing but white space\n"},
    {"Utf16Input", {"-"}, std::string("\xff\xfe<\0a\0/\0>\0", 10), 0, "a\n", ""},
    {"BrokenUtf16Input",
     {"-"},
     std::string("<\0a\0>\0\0\xD8<\0/\0a\0>\0", 16),
     1,
     "",
     "-: not valid UTF-16LE: a lone surrogate, U+D800 at line 1, column 4\n"},
    {"TooDeep",
     {"-"},
     nested(513),
     1,
     "",
     "-: nested deeper than 512 levels at line 1, column 1537\n"},
    {"TooManyAttributes",
     {"-"},
     withAttributes(1025),
     1,
     "",
     "-: more than 1024 attributes on one element at line 1, column 1\n"},
    {"UnendedDoctypeSubset",
     {"-"},
     "<!DOCTYPE a [ <!ENTITY x 'y'",
     1,
     "",
     "-: the DOCTYPE's internal subset, or a literal in it, never ends at line 1, column 1\n"},
    {"PartlyLoadedWarns",
     {"partly.xml"},
     "",
     0,
     "first\n",
     "partly.xml: warning: a second top-level element is not part of the tree at line 2, column "
     "1\n"},
    {"JsonFailureIsALineOfItsOwn",
     {"--json", "-"},
     "<a>",
     1,
     "{\"file\":\"-\",\"loaded\":false,\"status\":\"Malformed\",\"description\":\"Error reading "
     "Element value at the end of the text: <a> (opened at line 1, column 1) is not "
     "closed\",\"line\":1,\"column\":4}\n",
     "-: Error reading Element value at the end of the text: <a> (opened at line 1, column 1) is "
     "not closed at line 1, column 4\n"},
    {"JsonStrictFailsPartlyLoaded",
     {"--json", "--strict", "partly.xml"},
     "",
     1,
     "{\"file\":\"partly.xml\",\"loaded\":false,\"status\":\"LoadedPartly\",\"description\":\"a "
     "second top-level element is not part of the tree\",\"line\":2,\"column\":1}\n",
     "partly.xml: a second top-level element is not part of the tree at line 2, column 1\n"},
    // Content TinyXML cannot read is named in every mode; the tree stays what it was.
    {"UnreadableElementWarns",
     {"-"},
     "<a>\n <:b/><c/>\n</a>",
     0,
     "a\n  c\n",
     "-: warning: an element TinyXML cannot read is not part of the tree: <:b/> at line 2, column "
     "2\n"},
    {"UnreadableElementWarnsInJson",
     {"--json", "-"},
     "<a><!x></a>",
     0,
     "{\"file\":\"-\",\"loaded\":true,\"status\":\"LoadedPartly\",\"description\":\"markup "
     "TinyXML cannot read is not part of the tree: <!x>\",\"line\":1,\"column\":4}\n"
     "{\"name\":\"a\",\"attributes\":{},\"children\":[]}\n",
     "-: warning: markup TinyXML cannot read is not part of the tree: <!x> at line 1, column 4\n"},
    {"UnreadableElementWarnsInEvents",
     {"--events", "-"},
     "<a><:b/></a>",
     0,
     "node a\n",
     "-: warning: an element TinyXML cannot read is not part of the tree: <:b/> at line 1, column "
     "4\n"},
    {"UnreadableElementWarnsWithGet",
     {"--get", "a/c", "-"},
     "<a><1b/><c/></a>",
     0,
     "c\n",
     "-: warning: an element TinyXML cannot read is not part of the tree: <1b/> at line 1, column "
     "4\n"},
    {"EndTagAfterTheRootWarns",
     {"-"},
     "<a/>\n</b>",
     0,
     "a\n",
     "-: warning: an end tag after the root element is not part of the tree: </b> at line 2, "
     "column "
     "1\n"},
    {"StrictFailsUnreadableElement",
     {"--strict", "-"},
     "<a><:b/></a>",
     1,
     "",
     "-: an element TinyXML cannot read is not part of the tree: <:b/> at line 1, column 4\n"},
    {"OnlyElementUnreadableHasNoRoot",
     {"-"},
     "<:a/>",
     1,
     "",
     "-: no root element: TinyXML cannot read the element <:a/> at line 1, column 1\n"},
    {"StrictFailsPartlyLoaded",
     {"--strict", "partly.xml"},
     "",
     1,
     "",
     "partly.xml: a second top-level element is not part of the tree at line 2, column 1\n"},
    {"SeveralFilesNameEachLine",
     {"missing.xml", "small.xml", "-"},
     "<a/>",
     1,
     "small.xml:library name=\"Tolv &amp; Co\" open=\"yes\"\nsmall.xml:  book id=\"b1\"\n"
     "small.xml:    title \"Aniara\"\nsmall.xml:  shelf\n-:a\n",
     "missing.xml: no such file\n"},
    {"GetNode",
     {"--get", "library/book", "small.xml"},
     "",
     0,
     "book id=\"b1\"\n  title \"Aniara\"\n",
     ""},
    {"GetNodeAsJson",
     {"--json", "--get=/library/book/title", "small.xml"},
     "",
     0,
     "{\"name\":\"title\",\"attributes\":{},\"text\":\"Aniara\",\"children\":[]}\n",
     ""},
    {"GetEveryMatchInDocumentOrder",
     {"--get", "fontconfig/dir", "fonts.xml"},
     "",
     0,
     "dir \"/usr/share/fonts\"\ndir prefix=\"xdg\" \"fonts\"\ndir \"~/.fonts\"\n",
     ""},
    {"GetFollowsEveryChildOfEachStep",
     {"--get", "a/b/c@n", "-"},
     "<a><b><c n='1'/><c/></b><x/><b><c n='2'/></b></a>",
     0,
     "1\n2\n",
     ""},
    {"GetTextOfEveryMatch",
     {"--get", "fontconfig/dir/text()", "fonts.xml"},
     "",
     0,
     "/usr/share/fonts\nfonts\n~/.fonts\n",
     ""},
    {"GetTextAsJson",
     {"--json", "--get", "fontconfig/include/text()", "fonts.xml", "-"},
     "<fontconfig><include>a\"b</include></fontconfig>",
     0,
     "{\"file\":\"fonts.xml\",\"value\":\"conf.d\"}\n{\"file\":\"-\",\"value\":\"a\\\"b\"}\n",
     ""},
    {"GetFromSeveralFilesNamesEachLine",
     {"--get", "fontconfig/dir@prefix", "fonts.xml", "small.xml"},
     "",
     3,
     "fonts.xml:xdg\n",
     "small.xml: fontconfig/dir@prefix not found\n"},
    {"GetAttributePrintsRawValue",
     {"--get", "library@name", "small.xml"},
     "",
     0,
     "Tolv & Co\n",
     ""},
    {"GetTextPrintsRawValueToNoTerminal",
     {"--get", "a/text()", "-"},
     "<a>\x1b]0;title\x07 and \\</a>",
     0,
     "\x1b]0;title\x07 and \\\n",
     ""},
    {"GetTextEscapesValueForTerminal",
     {"--get", "a/text()", "-"},
     "<a>\x1b]0;title\x07 and \\</a>",
     0,
     "\\x1B]0;title\\x07 and \\\\\n",
     "",
     false,
     Setting::kOutputTerminal},
    {"GetMissingNode",
     {"--get", "library/book/year", "small.xml"},
     "",
     3,
     "",
     "small.xml: library/book/year not found\n"},
    {"GetOtherRoot", {"--get", "book", "small.xml"}, "", 3, "", "small.xml: book not found\n"},
    {"GetMissingAttribute",
     {"--get", "library/book@lang", "small.xml"},
     "",
     3,
     "",
     "small.xml: library/book@lang not found\n"},
    {"LoadFailureOutranksMissingPath",
     {"--get", "library/none", "missing.xml", "small.xml"},
     "",
     1,
     "",
     "missing.xml: no such file\nsmall.xml: library/none not found\n"},
    {"EventsAsTheyFire",
     {"--events", "small.xml"},
     "",
     0,
     "node library\nattribute name\nattribute open\nnode book\nattribute id\nnode title\n"
     "node shelf\n",
     ""},
    {"EventsOfSeveralFiles",
     {"--events", "-", "small.xml"},
     "<a\xc2\x9b x='1'/>",
     0,
     "-:node a&#x9B;\n-:attribute x\nsmall.xml:node library\nsmall.xml:attribute name\n"
     "small.xml:attribute open\nsmall.xml:node book\nsmall.xml:attribute id\n"
     "small.xml:node title\nsmall.xml:node shelf\n",
     ""},
    {"CheckWalksDirectoryForXmlFilesInAnyCase",
     {"--check", "check"},
     "",
     1,
     "3 documents, 1 failed\n",
     kCheckFailure},
    {"CheckOnOneThreadPrintsTheSame",
     {"--check", "-j", "1", "check", "check"},
     "",
     1,
     "6 documents, 2 failed\n",
     std::string(kCheckFailure) + kCheckFailure},
    {"CheckOnManyThreadsPrintsTheSame",
     {"--check", "-j9", "check", "check"},
     "",
     1,
     "6 documents, 2 failed\n",
     std::string(kCheckFailure) + kCheckFailure},
    {"CheckAllLoaded", {"--check", "small.xml", "-"}, "<a/>", 0, "2 documents, 0 failed\n", ""},
    {"CheckWarnsOfPartlyLoaded",
     {"--check", "partly.xml", "small.xml"},
     "",
     0,
     "2 documents, 0 failed, 1 with warnings\n",
     "partly.xml: warning: a second top-level element is not part of the tree at line 2, column "
     "1\n"},
    {"CheckCountsEveryPartialLoad",
     {"--check", "-", "partly.xml"},
     "<a><:b/></a><!-- never ends",
     0,
     "2 documents, 0 failed, 2 with warnings\n",
     "-: warning: an element TinyXML cannot read is not part of the tree: <:b/> at line 1, column "
     "4\npartly.xml: warning: a second top-level element is not part of the tree at line 2, "
     "column 1\n"},
    {"CheckStrictFailsPartlyLoaded",
     {"--check", "--strict", "partly.xml"},
     "",
     1,
     "1 document, 1 failed\n",
     "partly.xml: a second top-level element is not part of the tree at line 2, column 1\n"},
    {"CheckReportsUnreadableDirectory",
     {"--check", "@S@/walk"},
     "",
     1,
     "2 documents, 1 failed, 1 directory could not be read\n",
     "@S@/walk/esc\\x1B[31m\\xFF.xml: Error reading Element value at the end of the text: <a> "
     "(opened at line 1, column 1) is not closed at line 1, column 4\n@S@/walk/locked: directory "
     "cannot be read: Permission denied\n",
     false,
     Setting::kUnprivileged},
    {"FileNamesAreEscaped",
     {"@S@/walk/esc\x1b[31m\xff.xml", "small.xml"},
     "",
     1,
     "small.xml:library",
     "@S@/walk/esc\\x1B[31m\\xFF.xml: Error reading Element value at the end of the text: <a> "
     "(opened at line 1, column 1) is not closed at line 1, column 4\n",
     true},
    {"OutOfMemoryOnOneFileOnly",
     {"@S@/big.xml", "small.xml"},
     "",
     1,
     "small.xml:library",
     "@S@/big.xml: out of memory\n",
     true,
     Setting::kLittleMemory},
    {"CheckOutOfMemoryOnOneFileOnly",
     {"--check", "@S@/big.xml", "small.xml"},
     "",
     1,
     "2 documents, 1 failed\n",
     "@S@/big.xml: out of memory\n",
     false,
     Setting::kLittleMemory},
    {"ClosedStandardInput",
     {"-", "small.xml"},
     "",
     1,
     "small.xml:library",
     "-: standard input is closed\n",
     true,
     Setting::kStandardInputClosed},
    {"DirectoryAsStandardInput",
     {"--check", "-", "small.xml"},
     "",
     1,
     "2 documents, 1 failed\n",
     "-: standard input is a directory\n",
     false,
     Setting::kStandardInputDirectory},
    {"FullOutputIsAnError",
     {"small.xml"},
     "",
     1,
     "",
     "tolv-xml: cannot write to standard output: No space left on device\n",
     false,
     Setting::kOutputFull},
    // A diagnostic that cannot be written fails the run, in every mode, whatever the
    // documents gave; a run with nothing to say on standard error keeps its status.
    {"LostFailureFails", {"missing.xml"}, "", 1, "", "", false, Setting::kErrorsFull},
    {"LostWarningFails", {"partly.xml"}, "", 1, "first\n", "", false, Setting::kErrorsFull},
    {"LostWarningOfEventsFails",
     {"--events", "partly.xml"},
     "",
     1,
     "node first\n",
     "",
     false,
     Setting::kErrorsFull},
    {"LostWarningOfJsonFails",
     {"--json", "partly.xml"},
     "",
     1,
     "{\"file\":\"partly.xml\",\"loaded\":true,\"status\":\"LoadedPartly\",\"description\":\"a "
     "second top-level element is not part of the tree\",\"line\":2,\"column\":1}\n"
     "{\"name\":\"first\",\"attributes\":{},\"children\":[]}\n",
     "",
     false,
     Setting::kErrorsFull},
    {"LostStatsFail", {"--stats", "small.xml"}, "", 1, kSmallTree, "", false, Setting::kErrorsFull},
    {"CheckWithLostFailureFails",
     {"--check", "malformed.xml", "small.xml"},
     "",
     1,
     "2 documents, 1 failed\n",
     "",
     false,
     Setting::kErrorsFull},
    {"CheckWithOnlyLostWarningsFails",
     {"--check", "partly.xml", "small.xml"},
     "",
     1,
     "2 documents, 0 failed, 1 with warnings\n",
     "",
     false,
     Setting::kErrorsFull},
    {"GetWithLostNotFoundFails",
     {"--get", "library/none", "small.xml"},
     "",
     1,
     "",
     "",
     false,
     Setting::kErrorsFull},
    {"NothingToSayOnFullErrorsSucceeds",
     {"--get", "library@name", "small.xml"},
     "",
     0,
     "Tolv & Co\n",
     "",
     false,
     Setting::kErrorsFull},
    {"BrokenPipeIsAnErrorWhenSigpipeIsIgnored",
     {"small.xml"},
     "",
     1,
     "",
     "tolv-xml: cannot write to standard output: Broken pipe\n",
     false,
     Setting::kBrokenPipeIgnored},
    {"BrokenPipeEndsQuietly",
     {"small.xml"},
     "",
     128 + SIGPIPE,
     "",
     "",
     false,
     Setting::kBrokenPipe},
    {"StatsOnStandardError",
     {"--stats", "small.xml"},
     "",
     0,
     kSmallTree,
     "small.xml: 4 elements, 3 attributes, depth 3, 169 bytes, ",
     true},
    {"Help", {"--help"}, "", 0, kUsageStart, "", true},
    {"Version",
     {"--version"},
     "",
     0,
     "tolv-xml " TOLV_DATA_TOOL_VERSION "\ntolv.data.dom.xml.tinyxml " TOLV_DATA_TOOL_VERSION "\n",
     ""},
    {"NoFile", {}, "", 2, "", "tolv-xml: no FILE given\nusage: tolv-xml ", true},
    {"UnknownOption",
     {"--tree", "small.xml"},
     "",
     2,
     "",
     "tolv-xml: unknown option --tree\nusage: tolv-xml ",
     true},
    {"GetWithoutPath", {"small.xml", "--get"}, "", 2, "", "tolv-xml: --get needs a PATH\n", true},
    {"JobsNeedACount",
     {"--check", "-j", "0", "small.xml"},
     "",
     2,
     "",
     "tolv-xml: -j needs a number of threads from 1 to 4096\n",
     true},
    {"JobsOnlyWithCheck",
     {"-j", "2", "small.xml"},
     "",
     2,
     "",
     "tolv-xml: -j works with --check only\n",
     true},
    {"ModesExcludeEachOther",
     {"--json", "--check", "small.xml"},
     "",
     2,
     "",
     "tolv-xml: --json, --events and --check exclude each other\n",
     true},
    {"DashDashEndsOptions", {"--", "--json"}, "", 1, "", "--json: no such file\n"},
};

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
  return text;
}

bool underAddressSanitizer() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#endif
#endif
  return false;
}

// The suite's scratch folder, one per test process.
const std::string& scratchFolder() {
  static const std::string folder = scratchPath("folder");
  return folder;
}

class TolvXmlTest : public testing::TestWithParam<Invocation> {
 protected:
  // A folder with a subfolder no one may read, a link to itself and a broken document whose
  // name holds ESC and a byte that is not UTF-8; beside it a document too large for 300 MB of
  // address space.
  static void SetUpTestSuite() {
    const std::string walk = scratchFolder() + "/walk";
    for (const std::string& folder : {scratchFolder(), walk, walk + "/locked"}) {
      ::mkdir(folder.c_str(), 0755);
    }
    std::ofstream(walk + "/locked/inside.xml") << "<a/>";
    ::chmod((walk + "/locked").c_str(), 0);
    std::ofstream(walk + "/esc\x1b[31m\xff.xml") << "<a>";
    std::ofstream(walk + "/ok.xml") << "<a/>";
    // A link back to the folder, which a walk that followed links would go round for ever.
    if (::symlink(".", (walk + "/loop").c_str()) != 0) std::perror("symlink");
  }

  // 22 MB, written only for the rows that need it.
  static void writeBigDocument() {
    std::ofstream big(scratchFolder() + "/big.xml");
    big << "<r>";
    for (int i = 0; i < 1000000; ++i) big << "<e a='1' b='2' c='3'/>";
    big << "</r>";
  }

  static void TearDownTestSuite() {
    ::chmod((scratchFolder() + "/walk/locked").c_str(), 0755);
    for (const char* name :
         {"/walk/locked/inside.xml", "/walk/locked", "/walk/loop", "/walk/esc\x1b[31m\xff.xml",
          "/walk/ok.xml", "/walk", "/big.xml", ""}) {
      std::remove((scratchFolder() + name).c_str());
    }
  }
};

TEST_P(TolvXmlTest, PrintsAndExitsAsExpected) {
  const Invocation& invocation = GetParam();
  if (invocation.setting == Setting::kLittleMemory && underAddressSanitizer()) {
    GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
  }
  if (invocation.setting == Setting::kOutputTerminal && !terminalAvailable()) {
    GTEST_SKIP() << "no pseudo-terminal to be had";
  }
  if (invocation.setting == Setting::kUnprivileged && !canDropPrivileges()) {
    GTEST_SKIP() << "runs as root and cannot become another user";
  }
  const bool full =
      invocation.setting == Setting::kOutputFull || invocation.setting == Setting::kErrorsFull;
  if (full && ::access("/dev/full", W_OK) != 0) {
    GTEST_SKIP() << "no /dev/full";
  }
  if (invocation.setting == Setting::kLittleMemory) writeBigDocument();
  std::vector<std::string> arguments;
  for (const std::string& argument : invocation.arguments) {
    arguments.push_back(replaced(argument, kScratch, scratchFolder()));
  }
  const RunResult result = runTool(arguments, invocation.input, invocation.setting);
  const std::string out = replaced(invocation.out, kScratch, scratchFolder());
  const std::string err = replaced(invocation.err, kScratch, scratchFolder());
  EXPECT_EQ(result.exitStatus, invocation.exitStatus);
  if (invocation.startsOnly) {
    EXPECT_EQ(result.out.substr(0, out.size()), out);
    EXPECT_EQ(result.err.substr(0, err.size()), err);
    EXPECT_EQ(result.out.empty(), out.empty());
    EXPECT_EQ(result.err.empty(), err.empty());
  } else {
    EXPECT_EQ(result.out, out);
    EXPECT_EQ(result.err, err);
  }
}

INSTANTIATE_TEST_SUITE_P(Invocations, TolvXmlTest, testing::ValuesIn(kInvocations),
                         [](const testing::TestParamInfo<Invocation>& row) {
                           return std::string(row.param.name);
                         });

// --get over paths.xml, which repeats names at several depths and carries an id on every
// element. The outputs of the rows that XPath also reads are xmllint --xpath's selection of
// the same path (with /@X for @X), printed as tolv-xml prints it.
struct PathCase {
  const char* name;
  std::vector<std::string> arguments;  // Before the file.
  int exitStatus;
  std::string out;
  std::string err;  // For exit status 2, what the message starts with.
};

std::ostream& operator<<(std::ostream& os, const PathCase& row) { return os << row.name; }

std::string notFound(const std::string& path) { return "paths.xml: " + path + " not found\n"; }

// The message of an unsupported PATH: what went wrong, the PATH, a caret `column` characters in.
std::string unsupported(const std::string& why, const std::string& shownPath, std::size_t column) {
  return "tolv-xml: --get PATH: " + why + "\n  " + shownPath + "\n  " + std::string(column, ' ') +
         "^\nusage: tolv-xml ";
}

const char kFilterForms[] = "a filter is [N], [@NAME] or [@NAME='VALUE']";

const PathCase kPathCases[] = {
    {"ChildSteps", {"--get", "shop/shelf@id"}, 0, "s1\ns2\n", ""},
    {"LeadingSlashAndSlashBeforeAttribute", {"--get", "/shop/shelf/@id"}, 0, "s1\ns2\n", ""},
    {"AnyName", {"--get", "shop/*@id"}, 0, "s1\ns2\nt5\n", ""},
    {"AnyNameAsTheRoot", {"--get", "*@id"}, 0, "s\n", ""},
    {"AnyNameInDocumentOrder", {"--get", "shop/shelf/*@id"}, 0, "b1\nb2\nx1\nb6\nb4\n", ""},
    {"AnyDepth", {"--get", "//book@id"}, 0, "b1\nb2\nb3\nb6\nb4\nb5\n", ""},
    {"AnyDepthFindsTheRoot", {"--get", "//shop@id"}, 0, "s\n", ""},
    {"AnyDepthBelowAStep",
     {"--get", "shop//title/text()"},
     0,
     "Dune\nEmma\nAniara\nKim\nStock\n",
     ""},
    {"AnyDepthGivesEachElementOnce", {"--get", "shop//*//title@id"}, 0, "t1\nt2\nt3\nt4\n", ""},
    {"PositionCountsAmongTheChildrenOfOneElement",
     {"--get", "//book[1]@id"},
     0,
     "b1\nb3\nb4\nb5\n",
     ""},
    {"Position", {"--get", "shop/shelf/book[2]@id"}, 0, "b2\n", ""},
    {"PositionOfAnInnerStep", {"--get", "shop/shelf[2]/book@id"}, 0, "b4\n", ""},
    {"PositionOfAnyName", {"--get", "shop/*[3]@id"}, 0, "t5\n", ""},
    {"HasAttribute", {"--get", "//book[@lang]@id"}, 0, "b1\nb3\nb6\nb4\nb5\n", ""},
    {"AttributeEquals", {"--get", "//book[@lang='en']@id"}, 0, "b1\nb4\n", ""},
    {"AttributeEqualsInDoubleQuotes",
     {"--get", "//book[@lang=\"sv\"]/title/text()"},
     0,
     "Aniara\n",
     ""},
    {"PositionCountsWhatTheFilterBeforeLeft",
     {"--get", "shop/shelf/book[@lang][2]@id"},
     0,
     "b6\n",
     ""},
    {"FilterAfterPosition", {"--get", "//book[1][@lang='en']@id"}, 0, "b1\nb4\n", ""},
    {"FilterThenAnyDepth", {"--get", "//shelf[@floor='2']//book@id"}, 0, "b4\nb5\n", ""},
    {"AttributeOfAnyName", {"--get", "//*[@floor]/@floor"}, 0, "1\n2\n", ""},
    {"ValueHoldsPathCharacters", {"--get", "//*[@note='a/b [c]']@id"}, 0, "s\n", ""},
    {"Elements",
     {"--get", "shop/shelf[2]"},
     0,
     "shelf floor=\"2\" id=\"s2\"\n  book id=\"b4\" lang=\"en\"\n    title id=\"t4\" \"Kim\"\n"
     "    book id=\"b5\" lang=\"fr\"\n",
     ""},
    {"ElementsAsJson",
     {"--json", "--get", "//book[@lang=\"fr\"]"},
     0,
     "{\"name\":\"book\",\"attributes\":{\"id\":\"b5\",\"lang\":\"fr\"},\"children\":[]}\n",
     ""},
    {"NoSuchPosition", {"--get", "shop/shelf[3]"}, 3, "", notFound("shop/shelf[3]")},
    {"NoSuchValue", {"--get", "//book[@lang='es']"}, 3, "", notFound("//book[@lang='es']")},
    {"NoElementHasTwo", {"--get", "//title[2]"}, 3, "", notFound("//title[2]")},
    {"NoSuchName", {"--get", "shop/box"}, 3, "", notFound("shop/box")},
    // What XPath has and --get has not, and forms no reader takes.
    {"Parent",
     {"--get", "shop/.."},
     2,
     "",
     unsupported(". and .. are not supported", "shop/..", 5)},
    {"Self", {"--get", "shop/."}, 2, "", unsupported(". and .. are not supported", "shop/.", 5)},
    {"FunctionInAFilter",
     {"--get", "shop/shelf[last()]"},
     2,
     "",
     unsupported(kFilterForms, "shop/shelf[last()]", 11)},
    {"ChildInAFilter",
     {"--get", "shop/shelf[box]"},
     2,
     "",
     unsupported(kFilterForms, "shop/shelf[box]", 11)},
    {"OtherComparison",
     {"--get", "shop/shelf[@floor!='1']"},
     2,
     "",
     unsupported(kFilterForms, "shop/shelf[@floor!='1']", 17)},
    {"UnquotedValue",
     {"--get", "shop/shelf[@floor=1]"},
     2,
     "",
     unsupported(kFilterForms, "shop/shelf[@floor=1]", 18)},
    {"UnclosedQuote",
     {"--get", "shop/shelf[@floor='1]"},
     2,
     "",
     unsupported("the quote is not closed", "shop/shelf[@floor='1]", 18)},
    {"UnclosedFilter",
     {"--get", "shop/shelf[2"},
     2,
     "",
     unsupported(kFilterForms, "shop/shelf[2", 12)},
    {"SpaceInAFilter",
     {"--get", "shop/shelf[ 2]"},
     2,
     "",
     unsupported(kFilterForms, "shop/shelf[ 2]", 11)},
    {"PositionZero",
     {"--get", "shop/shelf[0]"},
     2,
     "",
     unsupported("positions count from 1", "shop/shelf[0]", 11)},
    {"PositionTooLarge",
     {"--get", "shop/shelf[99999999999999999999]"},
     2,
     "",
     unsupported("the position is too large", "shop/shelf[99999999999999999999]", 11)},
    {"Union", {"--get", "shop|shop"}, 2, "", unsupported("expected /, //, [ or @", "shop|shop", 4)},
    {"StepAfterText",
     {"--get", "shop/text()/title"},
     2,
     "",
     unsupported("text() ends the PATH", "shop/text()/title", 11)},
    {"TextAtAnyDepth",
     {"--get", "shop//text()"},
     2,
     "",
     unsupported("no function is supported but text(), and that only as the last step",
                 "shop//text()", 10)},
    {"OtherFunction",
     {"--get", "shop/node()"},
     2,
     "",
     unsupported("no function is supported but text(), and that only as the last step",
                 "shop/node()", 9)},
    {"StepAfterAttribute",
     {"--get", "shop@id/x"},
     2,
     "",
     unsupported("@NAME ends the PATH", "shop@id/x", 7)},
    {"AnyAttribute",
     {"--get", "shop/@*"},
     2,
     "",
     unsupported("expected NAME after @", "shop/@*", 6)},
    {"AttributeAtAnyDepth",
     {"--get", "//@id"},
     2,
     "",
     unsupported("expected NAME or *", "//@id", 2)},
    {"Axis",
     {"--get", "child::shop"},
     2,
     "",
     unsupported("axes (::) are not supported", "child::shop", 5)},
    {"EndsWithASlash", {"--get", "shop/"}, 2, "", unsupported("expected NAME or *", "shop/", 5)},
    {"ThreeSlashes",
     {"--get", "shop///shelf"},
     2,
     "",
     unsupported("expected NAME or *", "shop///shelf", 6)},
    {"OnlyASlash", {"--get", "/"}, 2, "", unsupported("expected NAME or *", "/", 1)},
    {"NameStartsWithADigit",
     {"--get", "shop/1a"},
     2,
     "",
     unsupported("expected NAME or *", "shop/1a", 5)},
    // The caret counts characters as the terminal shows them: an escape takes four, a
    // two-byte character one.
    {"CaretUnderEscapedPath",
     {"--get", "*[@a='\x1b\xc3\xa9']|x"},
     2,
     "",
     unsupported("expected /, //, [ or @", "*[@a='\\x1B\xc3\xa9']|x", 13)},
};

class TolvXmlPathTest : public testing::TestWithParam<PathCase> {};

TEST_P(TolvXmlPathTest, SelectsAsXPathOrRefusesWithACaret) {
  const PathCase& row = GetParam();
  std::vector<std::string> arguments = row.arguments;
  arguments.push_back("paths.xml");
  const RunResult result = runTool(arguments);
  EXPECT_EQ(result.exitStatus, row.exitStatus);
  EXPECT_EQ(result.out, row.out);
  if (row.exitStatus == 2) {
    EXPECT_EQ(result.err.substr(0, row.err.size()), row.err);
  } else {
    EXPECT_EQ(result.err, row.err);
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, TolvXmlPathTest, testing::ValuesIn(kPathCases),
                         [](const testing::TestParamInfo<PathCase>& row) {
                           return std::string(row.param.name);
                         });

// Names and values that are not UTF-8 still give valid JSON: each invalid byte becomes
// U+FFFD, valid UTF-8 and control characters come back unchanged.
TEST(TolvXmlJsonTest, NonUtf8InputGivesJsonThatParsesBack) {
  const std::string input =
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
      "<r\xe9sum\xe9 caf\xe9=\"cr\xe8me\" ok=\"\xc3\xa9t\xc3\xa9\" cut=\"\xc3(\" tab=\"a&#9;b\">"
      "<child/></r\xe9sum\xe9>";
  const RunResult result = runTool({"--json", "-"}, input);
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  ASSERT_TRUE(nlohmann::json::accept(result.out)) << result.out;
  const nlohmann::json parsed = nlohmann::json::parse(result.out);
  const std::string replacement = "\xef\xbf\xbd";
  const nlohmann::json expected = {{"name", "r" + replacement + "sum" + replacement},
                                   {"attributes",
                                    {{"caf" + replacement, "cr" + replacement + "me"},
                                     {"cut", replacement + "("},
                                     {"ok", "\xc3\xa9t\xc3\xa9"},
                                     {"tab", "a\tb"}}},
                                   {"children",
                                    {{{"name", "child"},
                                      {"attributes", nlohmann::json::object()},
                                      {"children", nlohmann::json::array()}}}}};
  EXPECT_EQ(parsed, expected);
}

struct JsonCase {
  const char* name;
  std::string input;
  std::string line;
};

std::ostream& operator<<(std::ostream& os, const JsonCase& row) { return os << row.name; }

const std::string kReplacement = "\xef\xbf\xbd";  // U+FFFD

// Control characters in names, values and texts reach no terminal: C0, DEL and C1 as
// \u00XX (JSON's own \t and \n where it has them); bytes that are not UTF-8 as U+FFFD, a
// sequence cut short as one.
const JsonCase kJsonCases[] = {
    {"C0InValueAndText", "<a v='x&#1;&#27;[2J&#9;'>t&#2;</a>",
     R"({"name":"a","attributes":{"v":"x\u0001\u001b[2J\t"},"text":"t\u0002","children":[]})"},
    {"DelAndC1InNames", "<n\xc2\x9bx\x7f k\xc2\x80='1'/>",
     R"({"name":"n\u009bx\u007f","attributes":{"k\u0080":"1"},"children":[]})"},
    {"DelAndC1InValueAndText", "<a v='\x7f\xc2\x9f'>\xc2\x85t\x7f</a>",
     R"({"name":"a","attributes":{"v":"\u007f\u009f"},"text":"\u0085t\u007f","children":[]})"},
    {"Latin1Bytes",
     "<?xml version='1.0' encoding='ISO-8859-1'?>"
     "<caf\xe9 k\xe9='\xe9t\xe9 \xe9\x9b'>cr\xe8me \x85</caf\xe9>",
     R"({"name":"caf)" + kReplacement + R"(","attributes":{"k)" + kReplacement + R"(":")" +
         kReplacement + "t" + kReplacement + " " + kReplacement + R"("},"text":"cr)" +
         kReplacement + "me " + kReplacement + R"(","children":[]})"},
    {"PrintableUtf8PassesUnchanged", "<a v='\xc2\xa0\xc3\xa9'>\xe2\x82\xac \\</a>",
     "{\"name\":\"a\",\"attributes\":{\"v\":\"\xc2\xa0\xc3\xa9\"},\"text\":\"\xe2\x82\xac "
     "\\\\\",\"children\":[]}"},
};

class TolvXmlJsonEscapeTest : public testing::TestWithParam<JsonCase> {};

TEST_P(TolvXmlJsonEscapeTest, PrintsOneValidJsonLine) {
  const JsonCase& row = GetParam();
  const RunResult result = runTool({"--json", "-"}, row.input);
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.out, row.line + "\n");
  EXPECT_TRUE(nlohmann::json::accept(result.out)) << result.out;
}

INSTANTIATE_TEST_SUITE_P(Rows, TolvXmlJsonEscapeTest, testing::ValuesIn(kJsonCases),
                         [](const testing::TestParamInfo<JsonCase>& row) {
                           return std::string(row.param.name);
                         });

// Several documents give one JSON line each, naming its file, so that a reader can take
// them one by one.
TEST(TolvXmlJsonTest, OneLinePerDocument) {
  const RunResult result = runTool({"--json", "small.xml", "-"}, "<a x='1'>t</a>");
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  std::istringstream lines(result.out);
  std::vector<nlohmann::json> documents;
  for (std::string line; std::getline(lines, line);)
    documents.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(documents.size(), 2u);
  EXPECT_EQ(documents[0]["file"], "small.xml");
  EXPECT_EQ(documents[0]["node"]["name"], "library");
  EXPECT_EQ(documents[0]["node"]["attributes"]["name"], "Tolv & Co");
  EXPECT_EQ(documents[1], nlohmann::json::parse(R"({"file":"-","node":{"name":"a",
            "attributes":{"x":"1"},"text":"t","children":[]}})"));
}

// With --json a failure and a warning are lines of their own, the status by its name, the
// place where there is one; every line is JSON alone, in the order of the files.
TEST(TolvXmlJsonTest, FailuresAndWarningsAreLinesOfTheirOwn) {
  const RunResult result =
      runTool({"--json", "malformed.xml", "partly.xml", "missing.xml", "-"}, "<a/>");
  EXPECT_EQ(result.exitStatus, 1);
  std::istringstream lines(result.out);
  std::vector<nlohmann::json> records;
  for (std::string line; std::getline(lines, line);) {
    ASSERT_TRUE(nlohmann::json::accept(line)) << line;
    records.push_back(nlohmann::json::parse(line));
  }
  const std::vector<nlohmann::json> expected = {
      {{"file", "malformed.xml"},
       {"loaded", false},
       {"status", "Malformed"},
       {"description",
        "Error reading end tag: </a> does not match <b> (opened at line 2, column 3)"},
       {"line", 3},
       {"column", 1}},
      nlohmann::json::parse(R"({"file":"partly.xml","loaded":true,"status":"LoadedPartly",
          "description":"a second top-level element is not part of the tree","line":2,
          "column":1})"),
      nlohmann::json::parse(R"({"file":"partly.xml","node":{"name":"first","attributes":{},
          "children":[]}})"),
      nlohmann::json::parse(R"({"file":"missing.xml","loaded":false,"status":"NoSuchFile",
          "description":"no such file"})"),
      nlohmann::json::parse(R"({"file":"-","node":{"name":"a","attributes":{},
          "children":[]}})"),
  };
  EXPECT_EQ(records, expected);
  EXPECT_EQ(
      result.err,
      "malformed.xml: Error reading end tag: </a> does not match <b> (opened at line 2, column "
      "3) at line 3, column 1\n"
      "partly.xml: warning: a second top-level element is not part of the tree at line 2, "
      "column 1\nmissing.xml: no such file\n");
}

}  // namespace
