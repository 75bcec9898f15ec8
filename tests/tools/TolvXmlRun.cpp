/*
 * Runs the tool as a child process and gathers its exit status and what it wrote. Standard input
 * and both outputs are scratch files, which the child opens after the fork; a setting may then put
 * a pipe, a terminal, /dev/full or a resource limit in their place before the exec. The parent
 * drains the terminal if there is one, waits, reads the files back and removes them. Scratch names
 * depend on the process id and a fixed suffix, so runs within one process must follow one another.
 * A child that fails before the exec exits with 127.
 */
#include "TolvXmlRun.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace tolv {
namespace tools {
namespace test {
namespace {

// A file that cannot be opened reads as empty, the same as a file without content.
std::string readWhole(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::string scratchFile(const std::string& name, const std::string& content) {
  std::string path = scratchPath(name);
  // The temporary stream closes at the end of this statement, so the content is on file before a
  // child opens it.
  std::ofstream(path, std::ios::binary) << content;
  return path;
}

// Runs in the child, hence _exit: the parent's exit handlers and copied stdio buffers must not run
// a second time there.
void redirect(const std::string& path, int flags, int fd) {
  const int opened = ::open(path.c_str(), flags, 0600);
  if (opened < 0 || ::dup2(opened, fd) < 0) ::_exit(127);
  ::close(opened);
}

// Standard input becomes a pipe that a process of its own fills with what standard input
// held, then with /dev/urandom until the reader goes; it ends by SIGPIPE then.
void followWithRandomBytes() {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) ::_exit(127);
  const pid_t writer = ::fork();
  if (writer < 0) ::_exit(127);
  if (writer == 0) {
    ::close(pipeEnds[0]);
    // With the read end closed here, the tool holds the last one, and its exit turns the next
    // write into SIGPIPE.
    const int random = ::open("/dev/urandom", O_RDONLY);
    char buffer[1 << 16];
    // Standard input is still the scratch file in this process, because only the other one
    // replaces it, after the fork.
    for (int from : {STDIN_FILENO, random}) {
      for (ssize_t got; (got = ::read(from, buffer, sizeof buffer)) > 0;) {
        if (::write(pipeEnds[1], buffer, static_cast<std::size_t>(got)) != got) ::_exit(0);
      }
    }
    ::_exit(0);
  }
  if (::dup2(pipeEnds[0], STDIN_FILENO) < 0) ::_exit(127);
  ::close(pipeEnds[0]);
  ::close(pipeEnds[1]);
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
      // With the read end closed, the first write fails. An ignored SIGPIPE stays ignored across
      // exec, so the tool then sees EPIPE instead of being killed.
      if (::pipe(brokenPipe) != 0 || ::dup2(brokenPipe[1], STDOUT_FILENO) < 0) ::_exit(127);
      ::close(brokenPipe[0]);
      ::signal(SIGPIPE, setting == Setting::kBrokenPipe ? SIG_DFL : SIG_IGN);
      break;
    case Setting::kUnprivileged:
      // The group goes first: once the user is no longer root, setgid would be refused.
      if (::getuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(127);
      break;
    case Setting::kRandomInput:
      // The writer is forked before the limit below is set, so the limit binds the tool and not
      // the writer.
      followWithRandomBytes();
      [[fallthrough]];
    case Setting::kLittleMemory:
    case Setting::kSparseInput: {
      // 300 << 20 is 314,572,800 bytes of address space, and the limit is kept across exec.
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

// Whether a child may become the user nobody and then finds `check` true.
template <typename Check>
bool holdsAsNobody(Check check) {
  // Dropping root cannot be undone, so a child tries it and answers by its exit status; a failed
  // fork counts as false.
  const pid_t child = ::fork();
  if (child == 0) ::_exit(::setgid(65534) == 0 && ::setuid(65534) == 0 && check() ? 0 : 1);
  int status = 0;
  return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

std::string readAll(int fd) {
  std::string text;
  char buffer[4096];
  // On Linux a pty whose other side is closed gives an error rather than end of file, and either
  // ends the loop.
  for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<std::size_t>(got));
  return text;
}

bool copyFile(const std::string& from, const std::string& to, mode_t mode) {
  std::ifstream source(from, std::ios::binary);
  std::ofstream target(to, std::ios::binary);
  target << source.rdbuf();
  // Closing before the test lets a failed flush show in the stream's state. An empty source also
  // gives false, since inserting no characters sets failbit.
  target.close();
  return source && target && ::chmod(to.c_str(), mode) == 0;
}

// The build tree may lie where only its owner can go (a home folder, a folder of mktemp -d),
// so the user nobody runs a copy of the tool, and of the library it loads, from a folder of
// its own that everyone may enter; that folder is also its working folder. Empty on failure.
std::string unprivilegedCopy(const std::string& folder) {
  // mkdir's mode is cut by the umask, so chmod sets it again in full. A folder that already exists
  // is a failure.
  if (::mkdir(folder.c_str(), 0755) != 0 || ::chmod(folder.c_str(), 0755) != 0) return "";
  std::string program = folder + "/tolv-xml";
  if (!copyFile(TOLV_DATA_TOOL_PATH, program, 0755)) return "";
#ifdef TOLV_DATA_LIBRARY_PATH
  if (!copyFile(TOLV_DATA_LIBRARY_PATH, folder + "/" + TOLV_DATA_LIBRARY_NAME, 0644)) return "";
#endif
  return program;
}

// Also clears up a copy that was only half made: removing an absent file does nothing, and the
// folder goes last because rmdir needs it empty.
void removeUnprivilegedCopy(const std::string& folder) {
  std::remove((folder + "/tolv-xml").c_str());
#ifdef TOLV_DATA_LIBRARY_PATH
  std::remove((folder + "/" + TOLV_DATA_LIBRARY_NAME).c_str());
#endif
  ::rmdir(folder.c_str());
}

}  // namespace

std::string scratchPath(const std::string& name) {
  return testing::TempDir() + "tolv-xml-test-" + std::to_string(::getpid()) + "-" + name;
}

// Without root there is nothing to drop and arrange keeps the user, so the answer is true.
bool canDropPrivileges() {
  return ::getuid() != 0 || holdsAsNobody([] { return true; });
}

bool nobodyMayEnter(const std::string& folder) {
  return ::getuid() != 0 ||
         holdsAsNobody([&folder] { return ::access(folder.c_str(), X_OK) == 0; });
}

bool terminalAvailable() {
  int controller = -1;
  int terminal = -1;
  if (!openTerminal(&controller, &terminal)) return false;
  ::close(controller);
  ::close(terminal);
  return true;
}

RunResult runTool(const std::vector<std::string>& arguments, const std::string& input,
                  Setting setting) {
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
  // Extends the file to 64 << 30 = 68,719,476,736 bytes; what follows the input is a hole that
  // reads as zeros. The off_t keeps the shift from overflowing an int.
  if (setting == Setting::kSparseInput && ::truncate(in.c_str(), off_t{64} << 30) != 0) return {};
  // Both files must exist before the fork, since the child opens them without O_CREAT.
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
    // Comes after the redirections, because it replaces some of them and may give up the rights
    // needed to open the files.
    arrange(setting, terminal);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  RunResult result;
  // The parent's copy of the terminal side must be closed or the read would never end. Reading
  // comes before waiting, as a tool that fills the pty's buffer blocks until someone reads.
  if (terminal >= 0) {
    ::close(terminal);
    result.out = readAll(controller);  // Ends when the tool has closed its side.
    ::close(controller);
  }
  int status = 0;
  if (child > 0 && ::waitpid(child, &status, 0) == child) {
    if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
    // Death by a signal is reported as a shell does it: SIGPIPE, 13, gives 141.
    if (WIFSIGNALED(status)) result.exitStatus = 128 + WTERMSIG(status);
  }
  if (terminal < 0) result.out = readWhole(out);
  result.err = readWhole(err);
  for (const std::string& path : {in, out, err}) std::remove(path.c_str());
  if (asNobody) removeUnprivilegedCopy(copyFolder);
  return result;
}

}  // namespace test
}  // namespace tools
}  // namespace tolv
