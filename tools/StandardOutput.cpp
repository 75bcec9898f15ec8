#include "StandardOutput.h"

#include <unistd.h>

#include <cerrno>

namespace tolv {
namespace tools {

StandardOutput::StandardOutput(int fd) : fd_(fd) {
  setp(buffer_.data(), buffer_.data() + buffer_.size());
}

StandardOutput::~StandardOutput() { writeBuffer(); }

StandardOutput::int_type StandardOutput::overflow(int_type c) {
  if (!writeBuffer()) return traits_type::eof();
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

int StandardOutput::sync() { return writeBuffer() ? 0 : -1; }

bool StandardOutput::writeBuffer() {
  const char* next = pbase();
  while (error_ == 0 && next < pptr()) {
    const ssize_t written = ::write(fd_, next, static_cast<std::size_t>(pptr() - next));
    if (written >= 0) {
      next += written;
    } else if (errno != EINTR) {
      error_ = errno;
    }
  }
  // After a failure the rest is dropped, so that later output cannot appear out of place.
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  return error_ == 0;
}

}  // namespace tools
}  // namespace tolv
