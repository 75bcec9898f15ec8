// As the parseData target, through parse() of a file holding the bytes: line ends are
// normalized and the text ends at its first NUL byte, as the serializer reads a file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "DifferentialCheck.h"

namespace {

// One scratch file per process, so that parallel fuzzing jobs never share one.
std::string scratchPath() {
  static const std::string path = "/tmp/tolv_data_fuzz_" + std::to_string(::getpid()) + ".xml";
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string problem = tolv::data::dom::xml::differential::checkFile(scratchPath(), text);
  ::unlink(scratchPath().c_str());
  if (!problem.empty()) {
    std::fprintf(stderr, "parse of a file disagrees with TinyXML: %s\n", problem.c_str());
    std::abort();
  }
  return 0;
}
