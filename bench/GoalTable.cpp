// The goals of tolv_data_goals, each a ratio to a baseline doing the same work. A row is
// added here and nowhere else: the program times every row and prints it with its target,
// the README and the results files show them from its output.
#include "GoalTable.h"

#include <algorithm>

namespace tolv {
namespace bench {

// Each row gives the load target, then the read target, as the highest ratio that still counts as
// met: 1.25 allows a load a quarter more time than TinyXML's. The table is built on the first call
// and lives until the program ends, so references to its rows stay valid.
const std::vector<CycleGoal>& cycleGoals() {
  static const std::vector<CycleGoal> goals = {
      {GoalInput::kSmallReused, "small documents, one serializer reused", 1.25, 1.20},
      {GoalInput::kSmallNew, "small documents, a new serializer each", 1.35, 1.30},
      {GoalInput::kRecords, "(a) records of 5 to 10 attributes", 1.50, 1.35},
      {GoalInput::kText, "(b) text", 1.20, 1.10},
      {GoalInput::kNested, "(c) nested 200 deep", 1.15, 1.15},
      {GoalInput::kMaxAttributes, "(d) one element of 1,024 attributes", 1.05, 1.05},
      {GoalInput::kRealFile, "real file", 1.30, 1.25},
  };
  return goals;
}

// Each input listed here also has a row in cycleGoals(), so cycleGoal() can be asked for it.
const std::vector<GoalInput>& mapFloorInputs() {
  static const std::vector<GoalInput> inputs = {GoalInput::kSmallReused, GoalInput::kRecords,
                                                GoalInput::kNested, GoalInput::kRealFile};
  return inputs;
}

// An input can have several rows, as kRecords does, so a row is identified by input and kind
// together. Keep that pair unique, because slotGoal() returns the first match.
const std::vector<SlotGoal>& slotGoals() {
  static const std::vector<SlotGoal> goals = {
      {GoalInput::kRecords, SlotGoalKind::kByValue,
       "(a) one no-op slot on each signal, NodePtr by value", 1.10},
      {GoalInput::kRecords, SlotGoalKind::kByConstRef,
       "(a) one no-op slot on each signal, const NodePtr&", 1.10},
      {GoalInput::kRecords, SlotGoalKind::kBareByValue,
       "(a) floor: bare Boost.Signals2 signals firing the same calls, by value", kNoTarget},
      {GoalInput::kRecords, SlotGoalKind::kBareByConstRef,
       "(a) floor: bare Boost.Signals2 signals firing the same calls, const&", kNoTarget},
      {GoalInput::kRecords, SlotGoalKind::kNoSlot, "(a) notifications on without slots", 1.03},
      {GoalInput::kText, SlotGoalKind::kByConstRef, "(b) one no-op slot on each signal", 1.10},
      {GoalInput::kNested, SlotGoalKind::kByConstRef, "(c) one no-op slot on each signal", 1.10},
  };
  return goals;
}

// kNoTarget in the last column leaves the read figure without a verdict while the load figure
// still has one.
const std::vector<PeakGoal>& peakGoals() {
  using Shape = PeakGoal::Shape;
  static const std::vector<PeakGoal> goals = {
      {Shape::kEmptyElements, "`<a/>` repeated", 1.30, 1.30},
      {Shape::kNestedPairs, "`<a><b/></a>` repeated", 1.30, 1.30},
      {Shape::kText, "(b) text", 1.30, kNoTarget},
      {Shape::kLongText, "one long text", 1.05, kNoTarget},
      {Shape::kRecords, "records of 8 attributes", 1.30, 1.35},
      {Shape::kWideElements, "elements of 1,024 attributes", 1.30, kNoTarget},
  };
  return goals;
}

// Some of these compare a part with a whole: 0.03 for kPrepare allows the preparation 3% of the
// time of TinyXML's parse. The switch has no default, so a compiler that warns about unhandled
// enumerators can point out a new goal without a target.
double unpairedTarget(UnpairedGoal goal) {
  switch (goal) {
    case UnpairedGoal::kParseVersusLoadFile:
      return 1.25;
    case UnpairedGoal::kPrepare:
      return 0.03;
    case UnpairedGoal::kFill:
      return 0.05;
    case UnpairedGoal::kHeapRecords:
    case UnpairedGoal::kHeapNested:
      return 1.50;
    case UnpairedGoal::kHeapText:
      return 1.20;
    case UnpairedGoal::kPeakRealFile:
      return 1.30;
    case UnpairedGoal::kGrowth:
      return 1.15;
  }
  return kNoTarget;
}

// The result of the search is dereferenced without a look at end(), so the input must have a row.
// Every GoalInput has one now, and a new enumerator needs its row as well.
const CycleGoal& cycleGoal(GoalInput input) {
  const auto& goals = cycleGoals();
  return *std::find_if(goals.begin(), goals.end(),
                       [input](const CycleGoal& goal) { return goal.input == input; });
}

// Ask for listed pairs only: kText has a row for kByConstRef but none for kByValue, and the search
// is dereferenced as in cycleGoal().
const SlotGoal& slotGoal(GoalInput input, SlotGoalKind kind) {
  const auto& goals = slotGoals();
  return *std::find_if(goals.begin(), goals.end(), [input, kind](const SlotGoal& goal) {
    return goal.input == input && goal.kind == kind;
  });
}

}  // namespace bench
}  // namespace tolv
