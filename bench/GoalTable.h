#ifndef TOLV_DATA_BENCH_GOALTABLE_H
#define TOLV_DATA_BENCH_GOALTABLE_H

#include <string>
#include <vector>

namespace tolv {
namespace bench {

/// A target that no goal sets: the row is shown for scale, without a verdict.
constexpr double kNoTarget = 0;

/// The inputs a timed goal loads.
enum class GoalInput {
  kSmallReused,    ///< the small documents, one serializer for all of them
  kSmallNew,       ///< the small documents, a new serializer for each
  kRecords,        ///< (a) records of 5 to 10 attributes
  kText,           ///< (b) running text
  kNested,         ///< (c) spines 200 deep
  kMaxAttributes,  ///< (d) one element of 1,024 attributes
  kRealFile,       ///< each file named on the command line, a row of its own
};

/// One input's goals against TinyXML doing the same work: the load cycle alone (load and
/// release), and the read cycle (load, a walk reading every name and attribute, release).
struct CycleGoal {
  GoalInput input;
  std::string name;
  double loadTarget;
  double readTarget;
};

/// How the slots of a notification goal are connected.
enum class SlotGoalKind {
  kNoSlot,         ///< notifications on, no slot connected
  kByValue,        ///< free functions, the node slot taking NodePtr by value
  kByConstRef,     ///< lambdas, the node slot taking const NodePtr&
  kBareByValue,    ///< the floor: bare Boost.Signals2 signals firing the same calls
  kBareByConstRef  ///< the same with the lambdas
};

/// A load with notifications on against the same load with them off.
struct SlotGoal {
  GoalInput input;
  SlotGoalKind kind;
  std::string name;
  double target;
};

/// The peak memory one load adds, parse() against TinyXML's LoadFile, without reading the
/// tree and with every attribute map read.
struct PeakGoal {
  enum class Shape { kEmptyElements, kNestedPairs, kText, kLongText, kRecords, kWideElements };
  Shape shape;
  std::string name;
  double loadTarget;
  double readTarget;
};

/// Goals that only the unpaired tables of tolv_data_bench check, read from their medians.
enum class UnpairedGoal {
  kParseVersusLoadFile,  ///< parse() of a file against TinyXML's LoadFile of it
  kPrepare,              ///< the pre-pass and padded copy against TinyXML's parse
  kFill,                 ///< (d)'s attribute map fill against TinyXML's parse of the element
  kHeapRecords,          ///< heap of the loaded serializer against TinyXML's document, (a)
  kHeapNested,           ///< the same on (c)
  kHeapText,             ///< the same on (b)
  kPeakRealFile,         ///< peak memory of parse() against LoadFile, the real file repeated
  kGrowth,               ///< time per MB at the large size against the small one
};

/// The target of `goal`.
double unpairedTarget(UnpairedGoal goal);

/// The cycle goal of `input`; the slot goal of `input` and `kind`.
const CycleGoal& cycleGoal(GoalInput input);
const SlotGoal& slotGoal(GoalInput input, SlotGoalKind kind);

/// The inputs on which the floor of the public attribute map is shown beside the read cycle.
const std::vector<GoalInput>& mapFloorInputs();

/// The goals: the only place their targets are written down.
const std::vector<CycleGoal>& cycleGoals();
const std::vector<SlotGoal>& slotGoals();
const std::vector<PeakGoal>& peakGoals();

}  // namespace bench
}  // namespace tolv

#endif  // TOLV_DATA_BENCH_GOALTABLE_H
