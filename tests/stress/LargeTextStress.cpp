// Texts one line or one column past what TinyXML can count, and texts at the last count it
// can, through the public interface at the real limit. Each needs 2 or 4 GiB, far more than a
// unit test may take, so scripts/stress runs this program, one case per process, so that each
// case's peak memory is its own. A case the machine cannot hold is skipped, not failed.
//   tolv_data_large_text_stress          lists the cases
//   tolv_data_large_text_stress CASE     runs one: exit 0 when it passes or is skipped, else 1

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include <tolv/data/dom/xml/XmlSerializer.h>

namespace {

using tolv::data::dom::NodePtr;
using tolv::data::dom::xml::LoadStatus;
using tolv::data::dom::xml::XmlNode;
using tolv::data::dom::xml::XmlSerializer;

constexpr auto kLimit = static_cast<std::size_t>(XmlSerializer::kMaxLineOrColumn);
constexpr std::size_t kGiB = std::size_t{1} << 30;
// Left for the rest of the machine, and for what the case needs beside its texts.
constexpr std::size_t kMemoryReserve = kGiB;
constexpr std::size_t kDiskReserve = kGiB;
constexpr const char* kHead = "<a>";
constexpr const char* kTail = "<b/></a>\n";

// "<a>", `count` bytes of `fill`, then "<b/></a>" and a line break. Filled with spaces it is
// one line whose break stands in column count + 12; filled with line breaks it ends on line
// count + 2. TinyXML skips the filling as white space between elements, so that only its
// counters see the length, and stamps <b/> at the far end.
struct Text {
  char fill;
  std::size_t count;

  std::size_t size() const { return std::strlen(kHead) + count + std::strlen(kTail); }
  int lineOfB() const { return static_cast<int>(fill == '\n' ? count + 1 : 1); }
  int columnOfB() const {
    return static_cast<int>(fill == '\n' ? 1 : std::strlen(kHead) + count + 1);
  }
};

struct Case {
  const char* name;
  bool fromFile;  // parse() of a file, else parseData() of a string
  Text text;
  bool loads;
};

const std::vector<Case>& cases() {
  static const std::vector<Case> table = {
      // The line break of a line in column kLimit + 1, then in column kLimit.
      {"parse-line-past-limit", true, {' ', kLimit - 11}, false},
      {"parse-longest-line", true, {' ', kLimit - 12}, true},
      // The text ending on line kLimit + 1, then on line kLimit.
      {"parse-data-lines-past-limit", false, {'\n', kLimit - 1}, false},
      {"parse-data-most-lines", false, {'\n', kLimit - 2}, true},
  };
  return table;
}

std::string gib(std::size_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f GiB",
                static_cast<double>(bytes) / static_cast<double>(kGiB));
  return text;
}

std::size_t availableMemory() {
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  std::size_t kib = 0;
  while (meminfo >> key >> kib) {
    if (key == "MemAvailable:") return kib * 1024;
    meminfo.ignore(256, '\n');
  }
  return 0;
}

std::string scratchDirectory() {
  const char* dir = std::getenv("TMPDIR");
  return dir != nullptr && *dir != '\0' ? dir : "/tmp";
}

// Why the machine cannot hold the case, or the empty text. A file on tmpfs takes memory too.
std::string shortage(const Case& c) {
  std::size_t memory = c.text.size() + kMemoryReserve;
  if (!c.fromFile) memory += c.text.size();  // the caller's string and the serializer's copy
  if (c.fromFile) {
    // A folder that cannot be looked at is left for the write to fail on.
    struct statfs disk = {};
    if (::statfs(scratchDirectory().c_str(), &disk) != 0) return {};
    const std::size_t room =
        static_cast<std::size_t>(disk.f_bavail) * static_cast<std::size_t>(disk.f_bsize);
    if (room < c.text.size() + kDiskReserve) {
      return "needs " + gib(c.text.size() + kDiskReserve) + " free in " + scratchDirectory() +
             ", " + gib(room) + " there";
    }
    if (disk.f_type == TMPFS_MAGIC) memory += c.text.size();
  }
  const std::size_t available = availableMemory();
  if (available < memory) {
    return "needs " + gib(memory) + " of memory, " + gib(available) + " available";
  }
  return {};
}

std::string textOf(const Text& text) {
  std::string data;
  data.reserve(text.size());
  data += kHead;
  data.append(text.count, text.fill);
  data += kTail;
  return data;
}

// A file in the scratch directory, removed when this goes out of scope, however the case
// ends; the text is written in pieces, so the program holds no more than one of them.
class ScratchFile {
 public:
  ScratchFile() : path_(scratchDirectory() + "/tolv-data-stress-XXXXXX") {
    fd_ = ::mkstemp(&path_[0]);
    if (fd_ < 0) {
      error_ = std::strerror(errno);
      path_.clear();
    }
  }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;
  ~ScratchFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!path_.empty()) ::unlink(path_.c_str());
  }

  const std::string& path() const { return path_; }
  /// Why write() failed.
  const std::string& error() const { return error_; }

  bool write(const Text& text) {
    if (fd_ < 0) return false;
    const std::string piece(std::size_t{1} << 20, text.fill);
    bool ok = writeAll(kHead, std::strlen(kHead));
    for (std::size_t left = text.count; ok && left > 0; left -= std::min(left, piece.size())) {
      ok = writeAll(piece.data(), std::min(left, piece.size()));
    }
    ok = ok && writeAll(kTail, std::strlen(kTail));
    if (::close(std::exchange(fd_, -1)) != 0 && ok) {
      error_ = std::strerror(errno);
      ok = false;
    }
    return ok;
  }

 private:
  bool writeAll(const char* data, std::size_t size) {
    while (size > 0) {
      const ssize_t wrote = ::write(fd_, data, size);
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote <= 0) {
        error_ = wrote < 0 ? std::strerror(errno) : "nothing written";
        return false;
      }
      data += wrote;
      size -= static_cast<std::size_t>(wrote);
    }
    return true;
  }

  std::string path_;
  std::string error_;
  int fd_ = -1;
};

// Every way the result can be wrong, one line each; none when the case passes.
std::vector<std::string> checkResult(const Case& c, bool parsed, XmlSerializer& serializer) {
  std::vector<std::string> faults;
  const auto expect = [&faults](bool holds, const std::string& what) {
    if (!holds) faults.push_back(what);
  };
  const NodePtr root = serializer.getDocumentNode();
  if (!c.loads) {
    expect(!parsed, "the call returned true");
    expect(serializer.getLoadReport().status == LoadStatus::kTooLarge,
           "the report is not kTooLarge");
    expect(!root, "a document is held");
    expect(serializer.parseData("<after/>", false), "a small text after it does not load");
    return faults;
  }
  expect(parsed, "the call returned false: " + serializer.getLoadReport().description);
  expect(serializer.getLoadReport().status == LoadStatus::kLoaded, "the report is not kLoaded");
  if (!root || root->getNodes().size() != 1) {
    faults.push_back("the tree is not <a> with one child");
    return faults;
  }
  expect(root->getName() == "a", "the root is not <a>");
  const auto* b = dynamic_cast<const XmlNode*>(root->getNodes()[0].get());
  expect(b != nullptr && b->getName() == "b", "the child is not <b>");
  if (b != nullptr) {
    expect(b->getLine() == c.text.lineOfB(), "<b/> is on line " + std::to_string(b->getLine()) +
                                                 ", not " + std::to_string(c.text.lineOfB()));
    expect(b->getColumn() == c.text.columnOfB(), "<b/> is in column " +
                                                     std::to_string(b->getColumn()) + ", not " +
                                                     std::to_string(c.text.columnOfB()));
  }
  return faults;
}

int run(const Case& c) {
  const std::string missing = shortage(c);
  if (!missing.empty()) {
    std::cout << c.name << ": skipped, " << missing << "\n";
    return 0;
  }
  XmlSerializer serializer;
  bool parsed = false;
  if (c.fromFile) {
    ScratchFile file;
    if (!file.write(c.text)) {
      std::cout << c.name << ": FAILED, cannot write " << gib(c.text.size()) << " to "
                << scratchDirectory() << ": " << file.error() << "\n";
      return 1;
    }
    parsed = serializer.parse(file.path(), false);
  } else {
    parsed = serializer.parseData(textOf(c.text), false);
  }
  const std::vector<std::string> faults = checkResult(c, parsed, serializer);
  std::cout << c.name << ": " << (faults.empty() ? "passed" : "FAILED") << " ("
            << gib(c.text.size()) << " " << (c.fromFile ? "file" : "string") << ")\n";
  for (const std::string& fault : faults) std::cout << "  " << fault << "\n";
  return faults.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 1) {
    for (const Case& c : cases()) std::cout << c.name << "\n";
    return 0;
  }
  for (const Case& c : cases()) {
    if (argv[1] == std::string(c.name)) return run(c);
  }
  std::cerr << "no case " << argv[1] << "\n";
  return 2;
}
