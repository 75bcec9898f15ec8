// parseData() of any bytes, notifications on, with a listener that reads every node, held
// against TinyXML's own document of the same text; then reset() and a read of every node
// still held. Any difference aborts, so that the fuzzer keeps the input.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "DifferentialCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string problem = tolv::data::dom::xml::differential::checkData(text);
  if (!problem.empty()) {
    std::fprintf(stderr, "parseData disagrees with TinyXML: %s\n", problem.c_str());
    std::abort();
  }
  return 0;
}
