#ifndef TOLV_DATA_BENCH_TABLEREPORTER_H
#define TOLV_DATA_BENCH_TABLEREPORTER_H

#include <benchmark/benchmark.h>

#include <cstddef>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "BenchInputs.h"

namespace tolv {
namespace bench {

/// A row of the table: benchmarks named "<id>/<input name>" belong to it.
struct CaseInfo {
  std::string id;
  std::string label;
  /// The case whose time on the same input this one is divided by.
  std::string baselineId;
};

/// What the table needs to know of an input.
struct InputInfo {
  std::string name;
  InputKind kind;
  std::size_t bytes;
};

/// Peak resident memory of one load of a large file, each subject in a process of its own.
struct PeakMemory {
  std::string input;
  std::size_t tinyXmlBytes = 0;  ///< a process that only calls TinyXML's LoadFile
  std::size_t libraryBytes = 0;  ///< a process that only calls parse()
};

/**
 * Shows the usual console output on stderr and, once all runs are done, prints markdown
 * tables to `out`: MB/s and time ratio per case and input, the small documents, heap per MB
 * of input, the goals, and the growth of the attribute map fill. With repetitions it reads
 * the medians.
 */
class TableReporter : public benchmark::ConsoleReporter {
 public:
  TableReporter(std::vector<CaseInfo> cases, std::vector<InputInfo> inputs, PeakMemory peak,
                std::ostream* out);

  void ReportRuns(const std::vector<Run>& runs) override;
  void Finalize() override;

 private:
  struct Figures {
    double secondsPerIteration = 0;
    double bytesPerSecond = 0;
    double heapPerByte = -1;
    bool fromMedian = false;
  };

  void keep(const Run& run);
  const Figures* find(const std::string& caseId, const std::string& input) const;
  double ratio(const std::string& caseId, const std::string& baselineId,
               const std::string& input) const;
  double heapRatio(const std::string& caseId, const std::string& input) const;
  double setRatio(const std::string& caseId, const std::string& baselineId, InputKind kind) const;
  std::vector<InputInfo> tableInputs() const;
  std::vector<std::string> inputsOfKind(InputKind kind) const;
  std::size_t bytesOf(const std::string& input) const;

  void printSpeed() const;
  void printSmall() const;
  void printHeap() const;
  void printRows(
      const std::string& firstColumn,
      const std::function<std::string(const CaseInfo&, const std::string&)>& cellFor) const;
  void printGoals() const;
  void printFill() const;
  void printGrowth() const;
  void printGoal(const std::string& goal, double limit,
                 const std::vector<std::pair<std::string, double>>& measured) const;
  std::vector<std::pair<std::string, double>> ratios(const std::string& caseId,
                                                     const std::string& baselineId,
                                                     const std::vector<std::string>& names) const;

  std::vector<CaseInfo> cases_;
  std::vector<InputInfo> inputs_;
  PeakMemory peak_;
  std::ostream* out_;
  std::map<std::string, Figures> figures_;
};

}  // namespace bench
}  // namespace tolv

#endif  // TOLV_DATA_BENCH_TABLEREPORTER_H
