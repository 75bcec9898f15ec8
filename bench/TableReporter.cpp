/*
 * Collects benchmark results as they arrive and turns them into markdown tables at the end.
 * ReportRuns passes each run to keep, which stores its figures in figures_ under "<case>/<input>".
 * Finalize then calls the print methods, which look cases and inputs up through find and divide
 * one case's figures by another's. A missing figure travels as a null pointer, then as NaN, and
 * ends as an empty text or "not measured". The print methods read figures_ without changing it, so
 * they need the runs to be reported first.
 */
#include "TableReporter.h"

#include <functional>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

#include "GoalTable.h"

namespace tolv {
namespace bench {
namespace {

// NaN marks a ratio that could not be computed. It compares false with everything, itself
// included, so it has to be tested with std::isnan and not with ==.
constexpr double kMissing = std::numeric_limits<double>::quiet_NaN();

// The pattern must hold exactly one conversion for a double. snprintf cuts the result at 63
// characters, so longer text is shortened and does not overrun the buffer.
std::string format(const char* pattern, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof(buffer), pattern, value);
  return buffer;
}

// A megabyte is 1e6 bytes here. Decimals shrink as the number grows, so 12,340,000 bytes per
// second prints as "12.3" and 2,500,000 as "2.50".
std::string megabytesPerSecond(double bytesPerSecond) {
  const double mb = bytesPerSecond / 1e6;
  return format(mb >= 1000 ? "%.0f" : mb >= 10 ? "%.1f" : "%.2f", mb);
}

// Ratios below 0.1 get four decimals because two would lose most of the figure: 0.0312 stays
// "0.0312" where "%.2f" would give "0.03".
std::string ratioText(double ratio) {
  return std::isnan(ratio) ? "" : format(ratio < 0.1 ? "%.4f" : "%.2f", ratio);
}

void printHeader(std::ostream& out, const std::string& first,
                 const std::vector<InputInfo>& inputs) {
  out << "| " << first << " |";
  for (const InputInfo& input : inputs) out << ' ' << input.name << " |";
  // The first column keeps the default alignment, and each input column is right-aligned by "---:"
  // so that the figures line up.
  out << "\n|---|";
  for (std::size_t i = 0; i < inputs.size(); ++i) out << "---:|";
  out << '\n';
}

}  // namespace

// The order of cases and inputs given here is the order of rows and columns in the tables. The
// stream is held as a plain pointer and written to in Finalize, so it must live at least until
// then.
TableReporter::TableReporter(std::vector<CaseInfo> cases, std::vector<InputInfo> inputs,
                             PeakMemory peak, std::ostream* out)
    : ConsoleReporter(OO_Tabular),
      cases_(std::move(cases)),
      inputs_(std::move(inputs)),
      peak_(std::move(peak)),
      out_(out) {}

void TableReporter::ReportRuns(const std::vector<Run>& runs) {
  // The base class prints its usual console lines first; keeping the figures adds nothing to that
  // output.
  ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) keep(run);
}

// A median, when there are repetitions, stands in for the single runs before it.
void TableReporter::keep(const Run& run) {
  // Failed runs and complexity fits carry no usable time, and zero iterations would make the
  // division below meaningless.
  if (run.error_occurred || run.report_big_o || run.report_rms || run.iterations == 0) return;
  const bool median = run.run_type == Run::RT_Aggregate;
  // Other aggregates, such as the mean or the standard deviation, would otherwise overwrite the
  // figures under the same key.
  if (median && run.aggregate_name != "median") return;
  // The key is built from the function name and arguments alone. Other parts of the run name, such
  // as the repetition count, stay out, so single runs and their median share one entry.
  std::string name = run.run_name.function_name;
  if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
  // The entry is created after the filters above, so an entry in figures_ means that a usable run
  // was seen.
  Figures& figures = figures_[name];
  // Once a median is stored, a later single run cannot replace it. Among single runs the last one
  // wins.
  if (figures.fromMedian && !median) return;
  figures.fromMedian = median;
  // The accumulated time is CPU time over all iterations: 2 s over 1,000 iterations gives 0.002 s.
  figures.secondsPerIteration = run.cpu_accumulated_time / static_cast<double>(run.iterations);
  const auto bytes = run.counters.find("bytes_per_second");
  // Zero stands for "no throughput reported"; printSpeed leaves such a cell blank.
  figures.bytesPerSecond = bytes != run.counters.end() ? bytes->second.value : 0;
  const auto heap = run.counters.find("heap_per_byte");
  // Absence is -1 and not 0, because a case may really hold no heap. Readers test for a negative
  // value.
  figures.heapPerByte = heap != run.counters.end() ? heap->second.value : -1;
}

const TableReporter::Figures* TableReporter::find(const std::string& caseId,
                                                  const std::string& input) const {
  // The pointer refers into the map, whose elements do not move when others are added, so it stays
  // valid while the entry exists.
  const auto found = figures_.find(caseId + "/" + input);
  return found != figures_.end() ? &found->second : nullptr;
}

double TableReporter::ratio(const std::string& caseId, const std::string& baselineId,
                            const std::string& input) const {
  const Figures* figures = find(caseId, input);
  const Figures* baseline = find(baselineId, input);
  // A missing figure on either side, or a baseline time that cannot be a divisor, gives NaN.
  // Otherwise a result below 1 means the case is faster: 2 ms against 8 ms gives 0.25.
  if (figures == nullptr || baseline == nullptr || baseline->secondsPerIteration <= 0) {
    return kMissing;
  }
  return figures->secondsPerIteration / baseline->secondsPerIteration;
}

double TableReporter::heapRatio(const std::string& caseId, const std::string& input) const {
  const Figures* figures = find(caseId, input);
  // Heap is compared with this one case whatever the case's own baselineId says.
  const Figures* baseline = find("TinyXml", input);
  // A heap of zero is accepted for the case and gives a ratio of 0, but the baseline must be above
  // zero because it is the divisor.
  if (figures == nullptr || baseline == nullptr || figures->heapPerByte < 0 ||
      baseline->heapPerByte <= 0) {
    return kMissing;
  }
  return figures->heapPerByte / baseline->heapPerByte;
}

// The time a whole set of inputs takes, one of each, over the baseline's on the same set.
double TableReporter::setRatio(const std::string& caseId, const std::string& baselineId,
                               InputKind kind) const {
  double seconds = 0;
  double baselineSeconds = 0;
  // Times are summed before dividing, so slow inputs weigh more. With 2 and 30 us against 4 and 40
  // us the result is 32 / 44 = 0.73, not the 0.625 that averaging the two ratios would give.
  for (const std::string& name : inputsOfKind(kind)) {
    const Figures* figures = find(caseId, name);
    const Figures* baseline = find(baselineId, name);
    // One missing input voids the whole ratio, since the two sums must cover the same set.
    if (figures == nullptr || baseline == nullptr) return kMissing;
    seconds += figures->secondsPerIteration;
    baselineSeconds += baseline->secondsPerIteration;
  }
  // A kind without inputs leaves both sums at zero and ends here as NaN.
  return baselineSeconds > 0 ? seconds / baselineSeconds : kMissing;
}

// The small documents have a table of their own.
std::vector<InputInfo> TableReporter::tableInputs() const {
  std::vector<InputInfo> shown;
  for (const InputInfo& input : inputs_) {
    if (input.kind == InputKind::kSmall) continue;
    // An input that no listed case has a figure for, as after a filtered run, gets no column.
    const bool any = std::any_of(cases_.begin(), cases_.end(), [&](const CaseInfo& info) {
      return find(info.id, input.name) != nullptr;
    });
    if (any) shown.push_back(input);
  }
  return shown;
}

// Names come in the order of inputs_, so front() in printSmall and printGrowth is the first input
// given of that kind.
std::vector<std::string> TableReporter::inputsOfKind(InputKind kind) const {
  std::vector<std::string> names;
  for (const InputInfo& input : inputs_) {
    if (input.kind == kind) names.push_back(input.name);
  }
  return names;
}

std::size_t TableReporter::bytesOf(const std::string& input) const {
  for (const InputInfo& info : inputs_) {
    if (info.name == input) return info.bytes;
  }
  return 0;
}

// The benchmark library calls this after the last run, when the medians are in.
void TableReporter::Finalize() {
  ConsoleReporter::Finalize();
  printSpeed();
  printSmall();
  printHeap();
  printGoals();
  printFill();
  out_->flush();
}

void TableReporter::printSpeed() const {
  *out_ << "\nMB/s of input, and in brackets the time as a multiple of the row's baseline "
           "on the same input (TinyXML Parse + delete unless named).\n\n";
  printRows("case", [this](const CaseInfo& info, const std::string& input) {
    const Figures* figures = find(info.id, input);
    if (figures == nullptr || figures->bytesPerSecond <= 0) return std::string();
    std::string cell = megabytesPerSecond(figures->bytesPerSecond);
    // A case without a baseline shows its throughput alone.
    if (!info.baselineId.empty()) {
      cell += " (" + ratioText(ratio(info.id, info.baselineId, input)) + ")";
    }
    return cell;
  });
}

void TableReporter::printSmall() const {
  const std::vector<std::string> small = inputsOfKind(InputKind::kSmall);
  // The first small document measured for TinyXml decides whether the table appears at all.
  if (small.empty() || find("TinyXml", small.front()) == nullptr) return;
  *out_ << "\nSmall documents: microseconds a document, and in brackets the time as a multiple "
           "of TinyXML Parse + delete on the same document; the set is one of each.\n\n| case |";
  for (const std::string& name : small) {
    *out_ << ' ' << name << " (" << std::to_string(bytesOf(name)) << " B) |";
  }
  *out_ << " set |\n|---|";
  // The <= adds one column more than there are documents, for the set.
  for (std::size_t i = 0; i <= small.size(); ++i) *out_ << "---:|";
  *out_ << '\n';
  for (const CaseInfo& info : cases_) {
    std::string row = "| " + info.label + " |";
    double total = 0;
    bool complete = true;
    for (const std::string& name : small) {
      const Figures* figures = find(info.id, name);
      if (figures == nullptr) {
        complete = false;
        row += " |";
        continue;
      }
      total += figures->secondsPerIteration;
      row += ' ' + format("%.2f", figures->secondsPerIteration * 1e6);
      if (!info.baselineId.empty())
        row += " (" + ratioText(ratio(info.id, info.baselineId, name)) + ")";
      row += " |";
    }
    // A row with a gap is dropped whole, because its total would cover fewer documents than the
    // other rows.
    if (!complete) continue;
    row += ' ' + format("%.2f", total * 1e6);
    if (!info.baselineId.empty()) {
      // This divides the same sums that the total shows, so it is not the average of the ratios in
      // the row.
      row += " (" + ratioText(setRatio(info.id, info.baselineId, InputKind::kSmall)) + ")";
    }
    *out_ << row << " |\n";
  }
}

void TableReporter::printHeap() const {
  *out_ << "\nHeap while loaded, MB per MB of input, and in brackets as a multiple of "
           "TinyXML's document alone.\n\n";
  printRows("holder", [this](const CaseInfo& info, const std::string& input) {
    const Figures* figures = find(info.id, input);
    if (figures == nullptr || figures->heapPerByte < 0) return std::string();
    // Bytes per byte and MB per MB are the same number, so no scaling is needed.
    std::string cell = format("%.2f", figures->heapPerByte);
    // TinyXml is the baseline itself, and its ratio would just be 1.
    if (info.id != "TinyXml") cell += " (" + ratioText(heapRatio(info.id, input)) + ")";
    return cell;
  });
}

// One row per case that has a figure on some input; `cellFor` gives the empty text where
// a case has none.
void TableReporter::printRows(
    const std::string& firstColumn,
    const std::function<std::string(const CaseInfo&, const std::string&)>& cellFor) const {
  const std::vector<InputInfo> inputs = tableInputs();
  printHeader(*out_, firstColumn, inputs);
  for (const CaseInfo& info : cases_) {
    std::string row = "| " + info.label + " |";
    bool any = false;
    for (const InputInfo& input : inputs) {
      const std::string cell = cellFor(info, input.name);
      // A row is held back until one cell has text, so cases that did not run leave no empty line.
      any = any || !cell.empty();
      row += ' ' + cell + " |";
    }
    if (any) *out_ << row << '\n';
  }
}

// The largest measured value decides, so a goal over several inputs is met when each measured one
// is within the limit. With a limit of 0.50 and values 0.40 and 0.60 the verdict is "missed by
// 20%".
void TableReporter::printGoal(const std::string& goal, double limit,
                              const std::vector<std::pair<std::string, double>>& measured) const {
  const std::string target = "<= " + format("%.2f", limit);
  std::string values;
  double worst = kMissing;
  for (const auto& [name, value] : measured) {
    // Unmeasured inputs are left out of the list and do not count against the goal.
    if (std::isnan(value)) continue;
    if (!values.empty()) values += ", ";
    values += name + " " + ratioText(value);
    // The isnan test lets the first value in; a comparison with the initial NaN would be false for
    // each value and leave worst unset.
    if (std::isnan(worst) || value > worst) worst = value;
  }
  std::string verdict = "not measured";
  if (!std::isnan(worst)) {
    verdict = worst <= limit ? "met" : "missed by " + format("%.0f%%", (worst / limit - 1) * 100);
  }
  *out_ << "| " << goal << " | " << target << " | " << values << " | " << verdict << " |\n";
}

std::vector<std::pair<std::string, double>> TableReporter::ratios(
    const std::string& caseId, const std::string& baselineId,
    const std::vector<std::string>& names) const {
  // Missing ratios stay in the list as NaN, and printGoal skips them.
  std::vector<std::pair<std::string, double>> measured;
  for (const std::string& name : names)
    measured.emplace_back(name, ratio(caseId, baselineId, name));
  return measured;
}

void TableReporter::printGoals() const {
  *out_ << "\nThe same targets and a few more, as ratios of this run's unpaired medians; where the "
           "paired goal table names a goal, its figure decides.\n\n"
           "| goal | target | measured | verdict |\n|---|---|---|---|\n";
  // Goals over all inputs leave out the growth pair and the small documents, which have rows of
  // their own.
  std::vector<std::string> all;
  for (const InputInfo& input : inputs_) {
    if (input.kind != InputKind::kGrowthSmall && input.kind != InputKind::kGrowthLarge &&
        input.kind != InputKind::kSmall) {
      all.push_back(input.name);
    }
  }
  // Names are grouped by kind in the order the kinds are passed, and follow inputs_ within a kind.
  const auto joined = [this](std::initializer_list<InputKind> kinds) {
    std::vector<std::string> names;
    for (const InputKind kind : kinds) {
      for (const std::string& name : inputsOfKind(kind)) names.push_back(name);
    }
    return names;
  };
  printGoal("small documents, one serializer reused / TinyXML",
            cycleGoal(GoalInput::kSmallReused).loadTarget,
            {{"set", setRatio("Off", "TinyXml", InputKind::kSmall)}});
  printGoal("small documents, a new serializer each / TinyXML",
            cycleGoal(GoalInput::kSmallNew).loadTarget,
            {{"set", setRatio("Fresh", "TinyXml", InputKind::kSmall)}});
  // Each input kind is paired with the goal whose limit applies to it, giving one row per pair. A
  // new pair needs a matching entry in both enumerations.
  const struct {
    InputKind kind;
    GoalInput goal;
  } kCycle[] = {{InputKind::kAttributes, GoalInput::kRecords},
                {InputKind::kText, GoalInput::kText},
                {InputKind::kNested, GoalInput::kNested},
                {InputKind::kFile, GoalInput::kRealFile}};
  for (const auto& cycle : kCycle) {
    printGoal("parseData cycle, notifications off / TinyXML", cycleGoal(cycle.goal).loadTarget,
              ratios("Off", "TinyXml", inputsOfKind(cycle.kind)));
  }
  printGoal("parse() of the file / TinyXML LoadFile",
            unpairedTarget(UnpairedGoal::kParseVersusLoadFile),
            ratios("ParseFile", "TinyXmlLoadFile", joined({InputKind::kNested, InputKind::kFile})));
  // The limit is the one for records, but it is applied to each input in the list.
  printGoal("notifications on, no slot / off",
            slotGoal(GoalInput::kRecords, SlotGoalKind::kNoSlot).target,
            ratios("OnNoSlot", "Off", all));
  printGoal("one slot on each signal / off",
            slotGoal(GoalInput::kRecords, SlotGoalKind::kByConstRef).target,
            ratios("OnSlots", "Off", joined({InputKind::kAttributes, InputKind::kNested})));
  printGoal("pre-pass + padded copy / TinyXML parse", unpairedTarget(UnpairedGoal::kPrepare),
            ratios("Prepare", "TinyXml", all));
  printGrowth();
  printGoal("(d) attribute map fill / TinyXML parse of the element",
            unpairedTarget(UnpairedGoal::kFill),
            ratios("Fill", "TinyXml", inputsOfKind(InputKind::kMaxAttributes)));
  const struct {
    InputKind kind;
    UnpairedGoal goal;
  } kHeap[] = {{InputKind::kAttributes, UnpairedGoal::kHeapRecords},
               {InputKind::kNested, UnpairedGoal::kHeapNested},
               {InputKind::kText, UnpairedGoal::kHeapText}};
  for (const auto& heap : kHeap) {
    std::vector<std::pair<std::string, double>> measured;
    for (const std::string& name : inputsOfKind(heap.kind)) {
      measured.emplace_back(name, heapRatio("Off", name));
    }
    printGoal("heap of the loaded serializer / TinyXML document", unpairedTarget(heap.goal),
              measured);
  }
  // Both sizes start at zero, so zero means no measurement. The row is then left out, which also
  // avoids a division by zero.
  if (peak_.tinyXmlBytes > 0 && peak_.libraryBytes > 0) {
    const std::string figures = format("%.0f MB", static_cast<double>(peak_.libraryBytes) / 1e6) +
                                " against " +
                                format("%.0f MB", static_cast<double>(peak_.tinyXmlBytes) / 1e6);
    printGoal("peak resident memory of parse() / LoadFile (" + peak_.input + ": " + figures + ")",
              unpairedTarget(UnpairedGoal::kPeakRealFile),
              {{"ratio", static_cast<double>(peak_.libraryBytes) /
                             static_cast<double>(peak_.tinyXmlBytes)}});
  }
}

// Time per MB at the large size over time per MB at the small one, for the library and, as
// a yardstick, for TinyXML.
void TableReporter::printGrowth() const {
  const std::vector<std::string> small = inputsOfKind(InputKind::kGrowthSmall);
  const std::vector<std::string> large = inputsOfKind(InputKind::kGrowthLarge);
  std::vector<std::pair<std::string, double>> measured;
  // Without an input of both sizes the list stays empty, and printGoal reports the goal as "not
  // measured".
  if (!small.empty() && !large.empty()) {
    // The order matters: the first entry becomes the deciding figure and the second goes into the
    // label.
    for (const char* caseId : {"Off", "TinyXml"}) {
      const Figures* atSmall = find(caseId, small.front());
      const Figures* atLarge = find(caseId, large.front());
      // Time per MB is the inverse of throughput, so the small input's speed goes on top. 200 MB/s
      // at the small size and 160 at the large one give 1.25, that is 25% more time per MB.
      const double growth = atSmall != nullptr && atLarge != nullptr && atLarge->bytesPerSecond > 0
                                ? atSmall->bytesPerSecond / atLarge->bytesPerSecond
                                : kMissing;
      // One side is made a std::string so that the text is compared and not the two pointers.
      measured.emplace_back(std::string(caseId == std::string("Off") ? "parseData" : "TinyXML"),
                            growth);
    }
  }
  // Only the library's figure decides; TinyXML's is shown beside it.
  std::vector<std::pair<std::string, double>> decisive(
      measured.begin(), measured.begin() + (measured.empty() ? 0 : 1));
  std::string label = "time per MB at " + (large.empty() ? std::string("large") : large.front()) +
                      " / at " + (small.empty() ? std::string("small") : small.front());
  if (measured.size() > 1 && !std::isnan(measured[1].second)) {
    label += " (TinyXML itself: " + ratioText(measured[1].second) + ")";
  }
  printGoal(label, unpairedTarget(UnpairedGoal::kGrowth), decisive);
}

void TableReporter::printFill() const {
  std::vector<std::pair<long, const Figures*>> sweep;
  const std::string prefix = "FillSweep/";
  for (const auto& [name, figures] : figures_) {
    if (name.compare(0, prefix.size(), prefix) == 0) {
      // The rest of the key must begin with a number, as std::stol throws otherwise. The stored
      // address points into figures_, which does not change while printing.
      sweep.emplace_back(std::stol(name.substr(prefix.size())), &figures);
    }
  }
  // The map orders keys as text, which puts "1000" before "200"; sorting on the parsed count
  // restores numeric order.
  std::sort(sweep.begin(), sweep.end());
  if (!sweep.empty()) {
    *out_ << "\nFilling one node's attribute map from a parsed element (names shuffled).\n\n"
             "| attributes | ns per attribute | ns / (n log2 n) |\n|---:|---:|---:|\n";
    for (const auto& [count, figures] : sweep) {
      // One iteration fills the whole map, so the time is divided by the count below. With 1,024
      // attributes and 102,400 ns the row shows 100.0 per attribute and, as log2 is 10, 10.00 in
      // the last column. A steady last column means the time grows as n log n.
      const double nanoseconds = figures->secondsPerIteration * 1e9;
      const double n = static_cast<double>(count);
      *out_ << "| " << count << " | " << format("%.1f", nanoseconds / n) << " | "
            << format("%.2f", nanoseconds / (n * std::log2(n))) << " |\n";
    }
  }
  // This benchmark is looked up by its full key and needs no entry in cases_ or inputs_; if it did
  // not run, the line is left out.
  const auto lookup = figures_.find("GetNodeByName/1000children");
  if (lookup != figures_.end()) {
    *out_ << "\ngetNodeByName of the last of 1,000 children: "
          << format("%.1f", lookup->second.secondsPerIteration * 1e6) << " us per lookup.\n";
  }
}

}  // namespace bench
}  // namespace tolv
