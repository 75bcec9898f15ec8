// Paired rounds of two cycles and the cells a goal's row shows.
#include "PairedRounds.h"

#include <algorithm>
#include <ctime>
#include <iomanip>
#include <sstream>
#include <vector>

#include "BenchHeap.h"
#include "GoalTable.h"

namespace tolv {
namespace bench {
namespace {

double threadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

void trimHeap() {
#ifdef TOLV_DATA_BENCH_HEAP
  malloc_trim(0);
#endif
}

// The trim comes before the clock is first read, so its own cost stays out of the figure.
double timeCycles(const Cycle& cycle, int cycles) {
  trimHeap();
  const double start = threadSeconds();
  for (int i = 0; i < cycles; ++i) cycle();
  return threadSeconds() - start;
}

// Cycles of `cycle` that take about `seconds`, at least one.
int cyclesFor(const Cycle& cycle, double seconds) {
  // An untimed first run, so that the run measured next does not bear the cost of first use.
  cycle();
  const double once = timeCycles(cycle, 1);
  // With 0.05 seconds asked for and 0.02 taken by one cycle, 2.5 is cut to 2. The lower bound on
  // `once` keeps the division finite when the clock shows no time passed.
  return std::max(1, static_cast<int>(seconds / std::max(once, 1e-7)));
}

}  // namespace

Figure pairedRatio(const Cycle& subject, const Cycle& baseline, int rounds, double seconds) {
  // Counted on the baseline and used for both sides, so the ratio compares equal numbers of
  // cycles.
  const int cycles = cyclesFor(baseline, seconds);
  std::vector<double> ratios;
  for (int round = 0; round < rounds; ++round) {
    double subjectTime = 0;
    double baselineTime = 0;
    if (round % 2 == 0) {
      subjectTime = timeCycles(subject, cycles);
      baselineTime = timeCycles(baseline, cycles);
    } else {
      baselineTime = timeCycles(baseline, cycles);
      subjectTime = timeCycles(subject, cycles);
    }
    ratios.push_back(subjectTime / std::max(baselineTime, 1e-9));
  }
  std::sort(ratios.begin(), ratios.end());
  // `rounds` must be at least 1, or there is no element to take. An even count gives the upper of
  // the two middle ratios.
  return Figure{ratios[ratios.size() / 2], ratios.front(), ratios.back()};
}

std::string fixed(double value) {
  std::ostringstream out;
  out << std::fixed << std::setprecision(2) << value;
  return out.str();
}

std::string verdict(double target, double median) {
  if (target == kNoTarget) return "for scale";
  if (median <= target) return "met";
  std::ostringstream out;
  // The added half makes the rounding go upwards: a median of 1.25 against 1.20 is 4.17% over,
  // becomes 4.67 and prints as 5%. A miss of 0.1% thus shows as 1% and not 0%.
  out << "missed by " << std::fixed << std::setprecision(0) << 100 * (median / target - 1) + 0.5
      << "%";
  return out.str();
}

std::string cells(double target, const Figure& figure) {
  return (target == kNoTarget ? std::string("-") : fixed(target)) + " | " + fixed(figure.median) +
         " | " + fixed(figure.low) + " - " + fixed(figure.high) + " | " +
         verdict(target, figure.median);
}

}  // namespace bench
}  // namespace tolv
