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

// Bytes read between two looks for the end of the text: a file's text ends at its first NUL
// byte (or NUL character), and a sparse file may hold gigabytes of them after a short text,
// so the reader stops at the piece that holds it.
constexpr std::size_t kPiece = std::size_t{16} << 20;

// The first buffer of a file whose size is given as 0, as files under /proc are: most such
// files are small, and a larger one grows its buffer as any other does.
constexpr std::size_t kUnknownSizePiece = std::size_t{64} << 10;

// The buffer TinyXML will read, with room for the size given and one byte more, so that the
// read that finds the end of a file of that size needs no larger one: the text is read once,
// into its place. A file's size is a hint, not a limit: kernel and FUSE file systems give 0,
// or a page, for files of any length. A sparse file (fewer blocks than its size takes) may
// claim more than memory holds while its text ends at a NUL byte early on, so it starts with
// a piece and grows it as the bytes come.
char* firstBuffer(const struct stat& status, PreparedText* text, std::size_t* capacity) {
  const auto size = static_cast<std::size_t>(status.st_size);
  const auto stored = static_cast<std::size_t>(status.st_blocks) * 512;
  if (size == 0) {
    *capacity = kUnknownSizePiece;
  } else if (size > kPiece && stored + kPiece < size) {
    *capacity = kPiece;
  } else {
    *capacity = size + 1;
  }
  return text->prepareBuffer(*capacity);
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
// whatever its length turns out to be where it ends there; 0 while a start of fewer than six
// bytes cannot tell. Only the parity of the length can change the encoding, and only from
// UTF-16 to 8-bit where no NUL character ends the text, so the even length answers.
std::size_t settledWidth(const char* buffer, std::size_t filled) {
  if (filled < 6) return 0;
  return unitWidthOf(wideEncodingOf(buffer, filled - filled % 2));
}

// Reads the bytes of `file` to its end, or up to the piece that ends its text: whatever
// follows the first NUL byte of an 8-bit text, or the first NUL character of a wide one, is
// no part of it. The encoding is told by the first bytes, which the first piece holds.
LoadReport readPieces(int file, const struct stat& status, PreparedText* text) {
  const auto sizeHint = static_cast<std::size_t>(status.st_size);
  std::size_t capacity = 0;
  char* buffer = firstBuffer(status, text, &capacity);
  std::size_t filled = 0;
  std::size_t scanned = 0;
  for (;;) {
    const std::size_t pieceEnd = std::min(capacity, scanned + kPiece);
    if (filled == pieceEnd) {
      if (endsText(buffer, scanned, filled, settledWidth(buffer, filled))) break;
      scanned = filled;
      if (filled == capacity) {
        capacity = grownCapacity(capacity, sizeHint);
        buffer = text->growBuffer(capacity);
      }
      continue;
    }
    const ssize_t got = ::read(file, buffer + filled, pieceEnd - filled);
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
LoadReport readFile(const std::string& fileName, PreparedText* text, WideEncoding* encoding) {
  if (fileName.find('\0') != std::string::npos) return systemFailure(ENOENT);
  struct stat status = {};
  if (::stat(fileName.c_str(), &status) != 0) return systemFailure(errno);
  const auto notRegular = [] { return failure(LoadStatus::kNotRegularFile, "not a regular file"); };
  if (!S_ISREG(status.st_mode)) return notRegular();
  const FileDescriptor file(::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file.get() < 0 || ::fstat(file.get(), &status) != 0) return systemFailure(errno);
  if (!S_ISREG(status.st_mode)) return notRegular();
  LoadReport read = readPieces(file.get(), status, text);
  if (read.status != LoadStatus::kLoaded) return read;
  // Decided on the whole text, whose length may change what its first bytes tell.
  *encoding = wideEncodingOf(text->text(), text->size());
  if (*encoding == WideEncoding::kNone) text->normalizeLineEnds();
  return read;
}

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv
