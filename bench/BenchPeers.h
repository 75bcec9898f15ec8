#ifndef TOLV_DATA_BENCH_BENCHPEERS_H
#define TOLV_DATA_BENCH_BENCHPEERS_H

#include <benchmark/benchmark.h>

#include <vector>

#include "BenchInputs.h"

namespace tolv {
namespace bench {

/// Another XML reader measured beside TinyXML: parse of the input plus release of its tree.
struct Peer {
  const char* id;
  const char* label;
  void (*run)(benchmark::State& state, const Input& input);
};

/// The peers this binary was built with; none when no package was found.
std::vector<Peer> peers();

}  // namespace bench
}  // namespace tolv

#endif  // TOLV_DATA_BENCH_BENCHPEERS_H
