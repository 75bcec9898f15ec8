#ifndef TOLV_DATA_BENCH_PAIREDROUNDS_H
#define TOLV_DATA_BENCH_PAIREDROUNDS_H

#include <string>

#include "GoalCycles.h"

namespace tolv {
namespace bench {

/// A goal's figure: the median of the rounds' ratios, with the lowest and the highest.
struct Figure {
  double median = 0;
  double low = 0;
  double high = 0;
};

/**
 * The ratios of `subject` to `baseline` over `rounds` paired rounds. A round times both back
 * to back, in alternating order, each on a heap trimmed just before it, for as many cycles as
 * the baseline runs in about `seconds`; the time is the thread's CPU time of whole cycles.
 */
Figure pairedRatio(const Cycle& subject, const Cycle& baseline, int rounds, double seconds);

/// `value` with two decimals.
std::string fixed(double value);

/// "met", "missed by N%", or "for scale" for a row without a target.
std::string verdict(double target, double median);

/// The four cells of one goal: target, median, spread and verdict.
std::string cells(double target, const Figure& figure);

}  // namespace bench
}  // namespace tolv

#endif  // TOLV_DATA_BENCH_PAIREDROUNDS_H
