#ifndef TOLV_DATA_TOOLS_STANDARDOUTPUT_H
#define TOLV_DATA_TOOLS_STANDARDOUTPUT_H

#include <array>
#include <streambuf>

namespace tolv {
namespace tools {

/**
 * A buffered stream buffer over a file descriptor that remembers why a write failed.
 *
 * std::cout loses the reason (and, with SIGPIPE ignored, a closed pipe looks like success
 * unless its state is checked): this one keeps the errno of the first failed write, drops
 * everything written after it, and answers the stream's flush with an error.
 */
class StandardOutput : public std::streambuf {
 public:
  /// Writes to `fd`, which it does not own.
  explicit StandardOutput(int fd);
  StandardOutput(const StandardOutput&) = delete;
  StandardOutput& operator=(const StandardOutput&) = delete;
  ~StandardOutput() override;

  /// The errno of the first write that failed, or 0 when every write so far succeeded.
  int error() const { return error_; }

 protected:
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  bool writeBuffer();

  int fd_;
  int error_ = 0;
  std::array<char, 1 << 16> buffer_{};
};

}  // namespace tools
}  // namespace tolv

#endif  // TOLV_DATA_TOOLS_STANDARDOUTPUT_H
