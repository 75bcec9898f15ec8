#ifndef TOLV_DATA_BENCH_BENCHCASES_H
#define TOLV_DATA_BENCH_BENCHCASES_H

#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

#include "BenchInputs.h"
#include "TableReporter.h"

namespace tolv {
namespace bench {

/// A case's run on one input.
using CaseFunction = std::function<void(benchmark::State&, const Input&)>;

/// Which inputs a case runs on.
enum Scope : unsigned {
  kOnMain = 1,           ///< the generated inputs and the real files
  kOnGrowth = 2,         ///< the inputs that only measure growth
  kOnSmall = 4,          ///< the small documents
  kOnMaxAttributes = 8,  ///< the element with the most attributes (part of the main inputs)
};

/// One row of the table: what it is called and divided by, what it runs and on what.
struct Case {
  CaseInfo info;
  CaseFunction run;
  unsigned scope = kOnMain;
  /// Whether each iteration prepares, untimed, what it then times.
  bool pausesTiming = false;
};

/// Every case of the table, raw TinyXML's, the library's and the peers' found, in the
/// table's order.
std::vector<Case> cases();

/// The attribute map fill of one element with state.range(0) attributes, for the growth of
/// its cost with the count.
void fillSweep(benchmark::State& state);

/// getNodeByName() for the last of 1000 children.
void getNodeByName(benchmark::State& state);

}  // namespace bench
}  // namespace tolv

#endif  // TOLV_DATA_BENCH_BENCHCASES_H
