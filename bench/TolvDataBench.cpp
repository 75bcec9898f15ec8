// Benchmarks of tolv_data against raw TinyXML, the floor every document passes through, and
// beside other XML readers. Every case reports MB/s of input; see scripts/bench for the table.
//
//   tolv_data_bench [benchmark flags] [--input-mb=N] [--no-growth] [--peak-mb=N] [--markdown]
//                   [FILE...]
//
// --peak-mb=N sets the size of the file whose peak resident memory is measured (0 leaves
// that out); the program runs itself once per subject for it, as
//   tolv_data_bench --peak-of=tinyxml|library FILE

#include <tinyxml.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <tolv/data/dom/xml/XmlSerializer.h>

#include "BenchCases.h"
#include "BenchInputs.h"
#include "PreparedText.h"
#include "TableReporter.h"
#include "tinyxml/TinyXmlReading.h"

namespace tolv {
namespace bench {
namespace {

using data::dom::xml::PreparedText;
using data::dom::xml::TinyXmlReading;
using data::dom::xml::WalkVerdict;
using data::dom::xml::XmlSerializer;

// Sizes are held in bytes: the defaults are 20 MB for each large generated input and 48 MB for the
// peak memory file.
struct Options {
  std::size_t inputBytes = 20u << 20;
  std::size_t peakBytes = 48u << 20;
  bool growth = true;
  bool markdown = false;
  std::vector<std::string> files;
};

// Expects the benchmark library's own flags to be gone from argv already, because whatever matches
// none of the four options here is taken as the path of an input file.
Options parseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument.rfind("--input-mb=", 0) == 0) {
      // 11 is the length of "--input-mb=". The number may be a fraction: "--input-mb=0.5" gives
      // 0.5 * 1048576 = 524288 bytes.
      options.inputBytes = static_cast<std::size_t>(std::stod(argument.substr(11)) * (1 << 20));
    } else if (argument.rfind("--peak-mb=", 0) == 0) {
      options.peakBytes = static_cast<std::size_t>(std::stod(argument.substr(10)) * (1 << 20));
    } else if (argument == "--no-growth") {
      options.growth = false;
    } else if (argument == "--markdown") {
      options.markdown = true;
    } else {
      options.files.push_back(argument);
    }
  }
  return options;
}

// Files for the file cases live in a scratch folder removed at exit.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tolv_data_bench.XXXXXX");
    // mkdtemp replaces the X's inside `pattern` itself, so the string holds the real folder name
    // only after the call. On failure path_ stays empty, which the destructor reads as nothing to
    // remove.
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  // One object owns the folder; a copy's destructor would delete it while the other still uses it.
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder() {
    std::error_code ignored;
    // The overload with an error code reports a failed removal without throwing out of the
    // destructor.
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  std::string write(const std::string& name, const std::string& text) const {
    std::string file = (path_ / name).string();
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file can be opened by the path returned next.
    std::ofstream(file, std::ios::binary) << text;
    return file;
  }

 private:
  std::filesystem::path path_;
};

bool readWhole(const std::string& file, std::string* text) {
  std::ifstream in(file, std::ios::binary);
  text->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // A file that cannot be opened sets only the fail bit, so both tests are false. An empty file
  // counts as read.
  return in.good() || in.eof();
}

// Fills in what TinyXML reads of the input and the files; false if the library would refuse it.
bool complete(Input* input, const ScratchFolder& scratch) {
  PreparedText prepared;
  prepared.assign(input->text.data(), input->text.size());
  // Measures the prepared text against the library's depth and attribute limits, so that an input
  // which parse() would reject is dropped before any case is registered for it.
  if (TinyXmlReading(&prepared).measure(XmlSerializer::kMaxDepth, XmlSerializer::kMaxAttributes) !=
      WalkVerdict::kReady) {
    return false;
  }
  input->tinyXmlText.assign(prepared.text(), prepared.size());
  // Inputs named on the command line already have a path; generated ones get a file here, for the
  // cases that load from disk.
  if (input->file.empty()) input->file = scratch.write(input->name + ".xml", input->text);
  // When preparation left the text unchanged one file serves both readers; otherwise TinyXML gets
  // a second file with the prepared text.
  input->tinyXmlFile = input->tinyXmlText == input->text
                           ? input->file
                           : scratch.write(input->name + ".tinyxml.xml", input->tinyXmlText);
  return true;
}

// Leaves the TinyXML text and both file paths unset; complete() fills them in.
Input generated(const char* name, InputKind kind, std::string text) {
  Input input;
  input.name = name;
  input.kind = kind;
  input.text = std::move(text);
  return input;
}

std::deque<Input> makeInputs(const Options& options, const ScratchFolder& scratch) {
  std::deque<Input> inputs;
  const std::size_t size = options.inputBytes;
  inputs.push_back(generated("attributes", InputKind::kAttributes, attributeHeavy(size)));
  inputs.push_back(generated("text", InputKind::kText, textHeavy(size)));
  inputs.push_back(generated("nested", InputKind::kNested, nested(size, 200)));
  inputs.push_back(generated("maxattrs", InputKind::kMaxAttributes,
                             manyAttributes(XmlSerializer::kMaxAttributes)));
  for (const std::string& file : options.files) {
    Input input;
    input.name = std::filesystem::path(file).filename().string();
    input.file = file;
    if (!readWhole(file, &input.text)) {
      std::cerr << "cannot read " << file << ", left out\n";
      continue;
    }
    inputs.push_back(std::move(input));
  }
  for (const SmallDocument& document : smallDocuments()) {
    inputs.push_back(generated(document.name, InputKind::kSmall, document.text));
  }
  // These two sizes are fixed whatever --input-mb says, so growth is measured over the same
  // 32-fold step each run.
  if (options.growth) {
    inputs.push_back(
        generated("attributes-1MB", InputKind::kGrowthSmall, attributeHeavy(1u << 20)));
    inputs.push_back(
        generated("attributes-32MB", InputKind::kGrowthLarge, attributeHeavy(32u << 20)));
  }
  std::deque<Input> usable;
  for (Input& input : inputs) {
    if (complete(&input, scratch)) {
      usable.push_back(std::move(input));
    } else {
      std::cerr << input.name << " is refused by the library's limits, left out\n";
    }
  }
  return usable;
}

// Peak resident memory of one load of a large file, each subject in a process of its own so
// that neither inherits the other's heap: this program started again with --peak-of.

std::size_t residentPeakBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // The kernel gives this high-water mark in kB, and stoul skips the blanks after the colon:
    // "VmHWM:   2048 kB" becomes 2048 * 1024 = 2097152 bytes. Without such a line the result is 0.
    if (line.rfind("VmHWM:", 0) == 0) return std::stoul(line.substr(6)) * 1024;
  }
  return 0;
}

// Loads `file` as `subject` says and prints the process's peak resident bytes; 1 on failure.
int measurePeak(const std::string& subject, const std::string& file) {
  bool loaded = false;
  std::size_t peak = 0;
  if (subject == "tinyxml") {
    TiXmlDocument document(file.c_str());
    loaded = document.LoadFile(TIXML_DEFAULT_ENCODING);
    peak = residentPeakBytes();
  } else {
    XmlSerializer serializer;
    loaded = serializer.parse(file, false);
    peak = residentPeakBytes();
  }
  std::cout << peak << '\n';
  // The peak is printed even when the load failed, so the parent has to check the exit code before
  // it believes the number.
  return loaded ? 0 : 1;
}

// The root element of the first real file as TinyXML prints it, repeated inside one root up
// to `bytes`; the attribute records where no file was given.
Input peakInput(const std::deque<Input>& inputs, std::size_t bytes) {
  for (const Input& input : inputs) {
    if (input.kind != InputKind::kFile) continue;
    TiXmlDocument document;
    document.Parse(input.tinyXmlText.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
    // A file TinyXML cannot parse, or one without a root, is passed over and the next file is
    // tried.
    if (document.Error() || document.RootElement() == nullptr) continue;
    TiXmlPrinter printer;
    // Printing just the root element leaves out the XML declaration, which may not appear again in
    // the middle of a document.
    document.RootElement()->Accept(&printer);
    const std::string element = printer.Str();
    // Whole elements are added until the size is reached, so the text can overshoot by up to one
    // element: for 48 MB and a 10 MB element, five copies make about 50 MB.
    std::string text = "<peak>\n";
    while (text.size() < bytes) text += element;
    text += "</peak>\n";
    return generated((input.name + " repeated").c_str(), InputKind::kFile, std::move(text));
  }
  return generated("attributes", InputKind::kAttributes, attributeHeavy(bytes));
}

// Returns 0 when the child cannot be started, prints nothing or exits with an error.
std::size_t peakOfSubject(const std::string& self, const char* subject, const std::string& file) {
  const std::string command = "'" + self + "' --peak-of=" + subject + " '" + file + "'";
  FILE* const child = ::popen(command.c_str(), "r");
  if (child == nullptr) return 0;
  char line[64] = {};
  const bool read = std::fgets(line, sizeof(line), child) != nullptr;
  const bool loaded = ::pclose(child) == 0;
  return read && loaded ? std::strtoull(line, nullptr, 10) : 0;
}

PeakMemory measurePeaks(const std::deque<Input>& inputs, std::size_t bytes,
                        const ScratchFolder& scratch) {
  PeakMemory peak;
  // The link is resolved here because inside the shell that popen starts, /proc/self would refer
  // to another process.
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
  Input input = peakInput(inputs, bytes);
  const std::string file = scratch.write("peak.xml", input.text);
  peak.input = input.name + ", " + std::to_string(input.text.size() >> 20) + " MB";
  // The size has been noted and the text is on disk, so its memory is given up before the children
  // run; clear() alone would keep the capacity.
  input.text.clear();
  input.text.shrink_to_fit();
  peak.tinyXmlBytes = peakOfSubject(self.string(), "tinyxml", file);
  peak.libraryBytes = peakOfSubject(self.string(), "library", file);
  std::filesystem::remove(file);
  return peak;
}

// Matches the case's scope bits with the kind of input. The attribute-limit input is used by cases
// with either of two bits; the default branch takes the main generated inputs and the given files.
bool runsOn(const Case& benchmarkCase, const Input& input) {
  switch (input.kind) {
    case InputKind::kGrowthSmall:
    case InputKind::kGrowthLarge:
      return (benchmarkCase.scope & kOnGrowth) != 0;
    case InputKind::kSmall:
      return (benchmarkCase.scope & kOnSmall) != 0;
    case InputKind::kMaxAttributes:
      return (benchmarkCase.scope & (kOnMain | kOnMaxAttributes)) != 0;
    default:
      return (benchmarkCase.scope & kOnMain) != 0;
  }
}

// A case that pauses the clock would run until its timed part alone reached the minimum
// time, parsing the input untimed each time: its iterations are fixed to about 4 MB of input.
benchmark::IterationCount untimedBudget(const Input& input) {
  constexpr std::size_t kBudget = 4u << 20;
  constexpr std::size_t kMost = 100;
  // A 20 MB input gives 4 / 20 = 0, raised to 1 iteration; 1 MB gives 4; 1 KB gives 4096, cut to
  // 100. The text must not be empty, since its size is the divisor.
  return static_cast<benchmark::IterationCount>(
      std::max<std::size_t>(1, std::min(kMost, kBudget / input.text.size())));
}

void registerAll(const std::vector<Case>& all, const std::deque<Input>& inputs) {
  for (const Case& benchmarkCase : all) {
    for (const Input& input : inputs) {
      if (!runsOn(benchmarkCase, input)) continue;
      // The function is copied into the lambda, but the input is captured by reference: the deque
      // must stay alive and unchanged until the benchmarks have run.
      const CaseFunction run = benchmarkCase.run;
      benchmark::internal::Benchmark* registered = benchmark::RegisterBenchmark(
          (benchmarkCase.info.id + "/" + input.name).c_str(),
          [run, &input](benchmark::State& state) { run(state, input); });
      registered->Unit(input.kind == InputKind::kSmall ? benchmark::kMicrosecond
                                                       : benchmark::kMillisecond);
      if (benchmarkCase.pausesTiming) registered->Iterations(untimedBudget(input));
    }
  }
  // Sizes go 16, 64, 256 and so on, with the attribute limit itself as the last one, and the times
  // are fitted to N log N.
  benchmark::RegisterBenchmark("FillSweep", fillSweep)
      ->RangeMultiplier(4)
      ->Range(16, XmlSerializer::kMaxAttributes)
      ->Complexity(benchmark::oNLogN)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("GetNodeByName/1000children", getNodeByName)
      ->Unit(benchmark::kMicrosecond);
}

}  // namespace
}  // namespace bench
}  // namespace tolv

int main(int argc, char** argv) {
  using namespace tolv::bench;
  // Checked before anything else so that a child started by peakOfSubject() only loads the file
  // and prints one number, which the parent reads as the first line.
  if (argc == 3 && std::strncmp(argv[1], "--peak-of=", 10) == 0) {
    return measurePeak(argv[1] + 10, argv[2]);
  }
  // Removes the flags it recognises from argc and argv, so it has to come before parseOptions().
  benchmark::Initialize(&argc, argv);
  const Options options = parseOptions(argc, argv);
  // Declared before the inputs and kept until main returns, since the registered cases may open
  // its files at any time during the run.
  const ScratchFolder scratch;
  const std::deque<Input> inputs = makeInputs(options, scratch);
  PeakMemory peak;
  if (options.peakBytes > 0) peak = measurePeaks(inputs, options.peakBytes, scratch);
  const std::vector<Case> all = cases();
  registerAll(all, inputs);
  if (!options.markdown) {
    // Zero means that the measurement was turned off or TinyXML's load gave no figure; the line is
    // then left out.
    if (peak.tinyXmlBytes > 0) {
      std::cout << "peak resident memory, " << peak.input << ": TinyXML LoadFile "
                << (peak.tinyXmlBytes >> 20) << " MB, parse() " << (peak.libraryBytes >> 20)
                << " MB\n";
    }
    benchmark::RunSpecifiedBenchmarks();
  } else {
    std::vector<CaseInfo> infos;
    for (const Case& benchmarkCase : all) infos.push_back(benchmarkCase.info);
    std::vector<InputInfo> inputInfos;
    for (const Input& input : inputs)
      inputInfos.push_back({input.name, input.kind, input.text.size()});
    TableReporter reporter(infos, inputInfos, peak, &std::cout);
    // Progress and errors go to stderr so that stdout carries nothing but the markdown tables and
    // can be redirected to a file.
    reporter.SetOutputStream(&std::cerr);
    reporter.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&reporter);
  }
  benchmark::Shutdown();
  return 0;
}
