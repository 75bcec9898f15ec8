#include "PreparedText.h"

#include <algorithm>
#include <cstring>

#include "FastPaths.h"

namespace tolv {
namespace data {
namespace dom {
namespace xml {
namespace {

char* firstCarriageReturnOrEnd(char* text) {
#ifdef TOLV_DATA_USE_GLIBC
  return ::strchrnul(text, '\r');
#else
  return text + std::strcspn(text, "\r");
#endif
}

}  // namespace

void PreparedText::assign(const char* data, std::size_t size) {
  const void* nul = std::memchr(data, '\0', size);
  if (nul != nullptr) size = static_cast<std::size_t>(static_cast<const char*>(nul) - data);
  std::copy_n(data, size, prepareBuffer(size));
}

char* PreparedText::prepareBuffer(std::size_t size) {
  transcoded_ = false;
  buffer_.reset(new char[size + kPadding]);
  std::memset(buffer_.get() + size, 0, kPadding);
  size_ = size;
  return buffer_.get();
}

char* PreparedText::growBuffer(std::size_t size) {
  std::unique_ptr<char[]> grown(new char[size + kPadding]);
  std::copy_n(buffer_.get(), std::min(size, size_), grown.get());
  std::memset(grown.get() + size, 0, kPadding);
  buffer_ = std::move(grown);
  size_ = size;
  return buffer_.get();
}

void PreparedText::truncate(std::size_t size) {
  std::memset(buffer_.get() + size, 0, kPadding);
  size_ = size;
}

void PreparedText::release() {
  buffer_.reset();
  size_ = 0;
}

// One pass over the bytes: the search for the first CR stops at the NUL that ends the text
// too, and from that CR on each byte is looked at once.
void PreparedText::normalizeLineEnds() {
  char* const begin = buffer_.get();
  char* read = firstCarriageReturnOrEnd(begin);
  char* write = read;
  for (; *read != '\0'; ++read) {
    if (*read != '\r') {
      *write++ = *read;
      continue;
    }
    *write++ = '\n';
    if (read[1] == '\n') ++read;
  }
  std::memset(write, 0, static_cast<std::size_t>(begin + size_ - write));
  size_ = static_cast<std::size_t>(write - begin);
}

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv
