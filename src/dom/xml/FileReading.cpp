#include "FileReading.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "Transcoding.h"

namespace tolv {
namespace data {
namespace dom {
namespace xml {
namespace {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

// A file that cannot be read has no place in it.
LoadReport failure(LoadStatus status, std::string description) {
  return LoadReport{status, std::move(description), 0, 0};
}

LoadReport systemFailure(int error) {
  if (error == ENOENT) return failure(LoadStatus::kNoSuchFile, "no such file");
  // "x.xml/" or "x.xml/y.xml" with x.xml a file: nothing has that name, for a reason of its own.
  if (error == ENOTDIR) {
    return failure(LoadStatus::kNoSuchFile, "a part of the path is not a directory");
  }
  return failure(LoadStatus::kUnreadable, std::string("cannot be read: ") + std::strerror(error));
}

// Bytes of a file read before its size decides more: a file up to this size is read as one
// piece into one buffer. A larger one grows its buffer piece by piece, so that a file whose
// text ends early at a NUL byte (a sparse file) costs no more than that.
constexpr std::size_t kFirstPiece = std::size_t{16} << 20;

// The first piece of a file whose size is given as 0, as files under /proc are: most such
// files are small, and a larger one grows its buffer as any other does.
constexpr std::size_t kUnknownSizePiece = std::size_t{64} << 10;

// A file's size is a hint, not a limit: kernel and FUSE file systems give 0, or a page, for
// files of any length. The buffer has room for one byte more than the size given, so that
// the read that finds the end of a file of that size needs no larger one.
std::size_t firstCapacity(std::size_t sizeHint) {
  if (sizeHint == 0) return kUnknownSizePiece;
  return sizeHint <= kFirstPiece ? sizeHint + 1 : kFirstPiece;
}

// Doubles, or takes the rest of the size given (and the byte past it) where that is less.
std::size_t grownCapacity(std::size_t capacity, std::size_t sizeHint) {
  return sizeHint >= capacity && sizeHint - capacity <= capacity ? sizeHint + 1 : 2 * capacity;
}

// A file that ends before its size was reached shrank when it is smaller now than it was;
// one that still claims that size never held it.
bool shrank(int file, std::size_t sizeHint) {
  struct stat status = {};
  return ::fstat(file, &status) != 0 || static_cast<std::size_t>(status.st_size) < sizeHint;
}

// Whether the bytes from `scanned` to `filled` finish a unit of `width` NUL bytes that starts
// at a multiple of `width`: a NUL byte of an 8-bit text, a NUL character of a wide one (its
// byte-order mark is one unit, so units are counted from the first byte either way). A unit
// cut by `filled` is looked at again once the rest of it is in.
bool endsText(const char* buffer, std::size_t scanned, std::size_t filled, std::size_t width) {
  if (width == 0) return false;
  if (width == 1) return std::memchr(buffer + scanned, '\0', filled - scanned) != nullptr;
  for (std::size_t unit = scanned - scanned % width; unit + width <= filled; unit += width) {
    if (std::all_of(buffer + unit, buffer + unit + width, [](char c) { return c == '\0'; })) {
      return true;
    }
  }
  return false;
}

// The unit width of the encoding of a text that starts with the `filled` bytes at `buffer`,
// whatever its length turns out to be; 0 while that length, or a start of fewer than six
// bytes, decides it.
// A mark-less UTF-16 text whose second character has both bytes set is UTF-16 only when it
// is of whole units, which the piece that holds its first NUL character cannot tell.
std::size_t settledWidth(const char* buffer, std::size_t filled) {
  if (filled < 6) return 0;
  const std::size_t whole = filled - filled % 2;
  const WideEncoding encoding = wideEncodingOf(buffer, whole);
  return encoding == wideEncodingOf(buffer, whole - 1) ? unitWidthOf(encoding) : 0;
}

// Reads the bytes of `file` to its end, or up to the piece that ends its text: whatever
// follows the first NUL byte of an 8-bit text, or the first NUL character of a wide one, is
// no part of it. The encoding is told by the first bytes, which the first piece holds.
LoadReport readPieces(int file, std::size_t sizeHint, PreparedText* text) {
  std::size_t capacity = firstCapacity(sizeHint);
  char* buffer = text->prepareBuffer(capacity);
  std::size_t filled = 0;
  std::size_t scanned = 0;
  for (;;) {
    if (filled == capacity) {
      if (endsText(buffer, scanned, filled, settledWidth(buffer, filled))) break;
      scanned = filled;
      capacity = grownCapacity(capacity, sizeHint);
      buffer = text->growBuffer(capacity);
    }
    const ssize_t got = ::read(file, buffer + filled, capacity - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return systemFailure(errno);
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  if (filled < sizeHint && shrank(file, sizeHint)) {
    return failure(LoadStatus::kUnreadable, "cannot be read: the file shrank while read");
  }
  text->truncate(filled);
  return LoadReport{LoadStatus::kLoaded, {}, 0, 0};
}

}  // namespace

// Only regular files are opened, so that a FIFO, a device or a directory cannot block,
// stream forever or throw; the check is made again on the opened file, which may not be the
// one looked at.
LoadReport readFile(const std::string& fileName, PreparedText* text) {
  if (fileName.find('\0') != std::string::npos) return systemFailure(ENOENT);
  struct stat status = {};
  if (::stat(fileName.c_str(), &status) != 0) return systemFailure(errno);
  const auto notRegular = [] { return failure(LoadStatus::kNotRegularFile, "not a regular file"); };
  if (!S_ISREG(status.st_mode)) return notRegular();
  const FileDescriptor file(::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file.get() < 0 || ::fstat(file.get(), &status) != 0) return systemFailure(errno);
  if (!S_ISREG(status.st_mode)) return notRegular();
  LoadReport read = readPieces(file.get(), static_cast<std::size_t>(status.st_size), text);
  if (read.status != LoadStatus::kLoaded) return read;
  if (wideEncodingOf(text->text(), text->size()) == WideEncoding::kNone) text->normalizeLineEnds();
  return read;
}

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv
