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

// A text that fits inside the object is copied there, which takes no allocation; growing a
// short string by the padding would.
void PreparedText::adopt(std::string&& data) {
  const std::size_t size = std::min(data.size(), data.find('\0'));
  if (kInlineBytes >= kPadding && size <= kInlineBytes - kPadding) {
    assign(data.data(), size);
    return;
  }
  transcoded_ = false;
  heap_.reset();
  data.resize(size);
  data.append(kPadding, '\0');
  adopted_ = std::move(data);
  text_ = &adopted_[0];
  size_ = size;
}

char* PreparedText::storageFor(std::size_t size, std::unique_ptr<char[]>* heap) {
  if (kInlineBytes >= kPadding && size <= kInlineBytes - kPadding) return inline_;
  heap->reset(new char[size + kPadding]);
  return heap->get();
}

char* PreparedText::prepareBuffer(std::size_t size) {
  transcoded_ = false;
  heap_.reset();
  std::string().swap(adopted_);
  text_ = storageFor(size, &heap_);
  std::memset(text_ + size, 0, kPadding);
  size_ = size;
  return text_;
}

// The bytes written so far stay where they are when the grown text still fits inside the
// object; otherwise they move to the heap.
char* PreparedText::growBuffer(std::size_t size) {
  std::unique_ptr<char[]> grown;
  char* const storage = storageFor(size, &grown);
  if (storage != text_) std::copy_n(text_, std::min(size, size_), storage);
  std::memset(storage + size, 0, kPadding);
  if (grown) heap_ = std::move(grown);
  text_ = storage;
  size_ = size;
  return text_;
}

void PreparedText::truncate(std::size_t size) {
  std::memset(text_ + size, 0, kPadding);
  size_ = size;
}

void PreparedText::release() {
  heap_.reset();
  std::string().swap(adopted_);
  text_ = nullptr;
  size_ = 0;
}

// One pass over the bytes: the search for the first CR stops at the NUL that ends the text
// too, and from that CR on each byte is looked at once.
void PreparedText::normalizeLineEnds() {
  char* const begin = text_;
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
