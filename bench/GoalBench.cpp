// The goals as a user pays them: each one a ratio of two subjects, timed in paired rounds.
//
//   tolv_data_goals [--smoke] [--rounds=N] [--input-mb=N] [--peak-mb=N] [FILE...]
//
// A round times both subjects back to back, in alternating order, each on a heap trimmed
// just before it (malloc_trim, untimed), so that neither runs on the free lists the other
// left; the time is the thread's CPU time of whole load cycles. A goal's figure is the median
// of the rounds' ratios, printed with their lowest and highest. Peak memory is measured in
// processes of their own (this program again, with --peak-of), each on a fresh heap.
// FILE names real files, each a goal row of its own. Prints a markdown table.

#include <tinyxml.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <iomanip>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <tolv/data/dom/xml/XmlSerializer.h>

#include "BenchHeap.h"
#include "BenchInputs.h"
#include "PreparedText.h"
#include "tinyxml/TinyXmlReading.h"

namespace {

using tolv::data::dom::NodePtr;
using tolv::data::dom::xml::PreparedText;
using tolv::data::dom::xml::TinyXmlReading;
using tolv::data::dom::xml::XmlSerializer;
using Cycle = std::function<void()>;

struct Options {
  bool smoke = false;
  int rounds = 11;
  std::size_t inputBytes = std::size_t{4} << 20;
  std::size_t peakBytes = std::size_t{32} << 20;
  std::vector<std::string> files;
};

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

double timeCycles(const Cycle& cycle, int cycles) {
  trimHeap();
  const double start = threadSeconds();
  for (int i = 0; i < cycles; ++i) cycle();
  return threadSeconds() - start;
}

// Cycles of `cycle` that take about `seconds`, at least one.
int cyclesFor(const Cycle& cycle, double seconds) {
  cycle();
  const double once = timeCycles(cycle, 1);
  return std::max(1, static_cast<int>(seconds / std::max(once, 1e-7)));
}

struct Figure {
  double median = 0;
  double low = 0;
  double high = 0;
};

// Ratios of `subject` to `baseline` over paired rounds.
Figure pairedRatio(const Cycle& subject, const Cycle& baseline, const Options& options) {
  const int cycles = cyclesFor(baseline, options.smoke ? 0.001 : 0.05);
  std::vector<double> ratios;
  for (int round = 0; round < options.rounds; ++round) {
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
  return Figure{ratios[ratios.size() / 2], ratios.front(), ratios.back()};
}

// The texts one cycle loads: one document, or the set of small ones.
struct Texts {
  std::vector<std::string> library;
  std::vector<std::string> tinyXml;  // the same with any DOCTYPE internal subset blanked
};

Texts textsOf(std::vector<std::string> texts) {
  Texts out;
  for (std::string& text : texts) {
    PreparedText prepared;
    prepared.assign(text.data(), text.size());
    TinyXmlReading(&prepared).measure(XmlSerializer::kMaxDepth, XmlSerializer::kMaxAttributes);
    out.tinyXml.emplace_back(prepared.text(), prepared.size());
    out.library.push_back(std::move(text));
  }
  return out;
}

Cycle tinyXmlCycle(const Texts& texts) {
  return [&texts] {
    for (const std::string& text : texts.tinyXml) {
      auto* const document = new TiXmlDocument();
      document->Parse(text.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
      delete document;
    }
  };
}

enum class Mode { kOff, kOnWithoutSlots, kOnWithSlots, kNewSerializer, kOffReadingMaps };

struct Subject {
  XmlSerializer serializer;
  std::size_t events = 0;
};

// The entries of every attribute map in the tree below `root`, read in document order as a
// client walks a tree, each map made as it is read.
std::size_t readEveryMap(const NodePtr& root) {
  std::size_t entries = 0;
  std::vector<const tolv::data::dom::INode*> pending{root.get()};
  while (!pending.empty()) {
    const tolv::data::dom::INode* const node = pending.back();
    pending.pop_back();
    entries += node->getAttributes().size();
    const auto& children = node->getNodes();
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
      pending.push_back(child->get());
    }
  }
  return entries;
}

// Load, getDocumentNode(), reset() and the release of the handle, as a client's load is; with
// `readMaps`, every node's attribute map read in between, as a client that wants them all.
void loadAll(Subject* subject, const Texts& texts, bool emitSignals, bool readMaps) {
  for (const std::string& text : texts.library) {
    if (!subject->serializer.parseData(text, emitSignals)) std::abort();
    NodePtr root = subject->serializer.getDocumentNode();
    subject->serializer.reset();
    if (readMaps) subject->events += readEveryMap(root);
  }
}

Cycle libraryCycle(const Texts& texts, Mode mode, std::vector<std::unique_ptr<Subject>>* keep) {
  if (mode == Mode::kNewSerializer) {
    return [&texts] {
      for (const std::string& text : texts.library) {
        XmlSerializer serializer;
        if (!serializer.parseData(text, false)) std::abort();
        NodePtr root = serializer.getDocumentNode();
      }
    };
  }
  keep->push_back(std::make_unique<Subject>());
  Subject* const subject = keep->back().get();
  if (mode == Mode::kOnWithSlots) {
    subject->serializer.connectNodeParsed([subject](const NodePtr&) { ++subject->events; });
    subject->serializer.connectAttributeParsed(
        [subject](const std::string&) { ++subject->events; });
  }
  const bool emitSignals = mode != Mode::kOff && mode != Mode::kOffReadingMaps;
  const bool readMaps = mode == Mode::kOffReadingMaps;
  return
      [subject, &texts, emitSignals, readMaps] { loadAll(subject, texts, emitSignals, readMaps); };
}

struct Goal {
  std::string name;
  double target;
  Figure figure;
};

void printGoal(const Goal& goal) {
  std::ostringstream row;
  row << std::fixed << std::setprecision(2) << "| " << goal.name << " | " << goal.target << " | "
      << goal.figure.median << " | " << goal.figure.low << " - " << goal.figure.high << " | ";
  if (goal.figure.median <= goal.target) {
    row << "met";
  } else {
    row << "missed by " << std::setprecision(0)
        << 100 * (goal.figure.median / goal.target - 1) + 0.5 << "%";
  }
  std::cout << row.str() << " |\n";
}

// A row beside the goals that only shows a cost for scale: no target, no verdict.
void printForScale(const std::string& name, const Figure& figure) {
  std::ostringstream row;
  row << std::fixed << std::setprecision(2) << "| " << name << " | - | " << figure.median << " | "
      << figure.low << " - " << figure.high << " | for scale |";
  std::cout << row.str() << "\n";
}

std::string readWhole(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string baseName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

void timedGoals(const Options& options) {
  const std::size_t bytes = options.inputBytes;
  const Texts records = textsOf({tolv::bench::variedRecords(bytes)});
  const Texts text = textsOf({tolv::bench::textHeavy(bytes)});
  const Texts nested = textsOf({tolv::bench::nested(bytes, 200)});
  const Texts maxAttributes = textsOf({tolv::bench::manyAttributes(XmlSerializer::kMaxAttributes)});
  std::vector<std::string> smallTexts;
  for (const auto& document : tolv::bench::smallDocuments()) smallTexts.emplace_back(document.text);
  const Texts small = textsOf(smallTexts);
  std::vector<std::unique_ptr<Subject>> keep;
  const auto cycle = [&keep](const Texts& texts, Mode mode) {
    return libraryCycle(texts, mode, &keep);
  };
  const auto versusTinyXml = [&](const std::string& name, double target, const Texts& texts,
                                 Mode mode) {
    printGoal({name, target, pairedRatio(cycle(texts, mode), tinyXmlCycle(texts), options)});
  };
  const auto versusOff = [&](const std::string& name, double target, const Texts& texts,
                             Mode mode) {
    printGoal({name, target, pairedRatio(cycle(texts, mode), cycle(texts, Mode::kOff), options)});
  };
  const auto readingMapsVersusTinyXml = [&](const std::string& name, const Texts& texts) {
    printForScale(name,
                  pairedRatio(cycle(texts, Mode::kOffReadingMaps), tinyXmlCycle(texts), options));
  };
  versusTinyXml("small documents, one serializer reused / TinyXML", 1.25, small, Mode::kOff);
  readingMapsVersusTinyXml("small documents, loaded and every node's attribute map read / TinyXML",
                           small);
  versusTinyXml("small documents, a new serializer each / TinyXML", 1.35, small,
                Mode::kNewSerializer);
  versusTinyXml("(a) records of 5 to 10 attributes / TinyXML", 1.50, records, Mode::kOff);
  readingMapsVersusTinyXml("(a) loaded and every node's attribute map read / TinyXML", records);
  versusTinyXml("(b) text / TinyXML", 1.20, text, Mode::kOff);
  versusTinyXml("(c) nested 200 deep / TinyXML", 1.15, nested, Mode::kOff);
  versusTinyXml("(d) one element of 1,024 attributes / TinyXML", 1.05, maxAttributes, Mode::kOff);
  for (const std::string& file : options.files) {
    versusTinyXml(baseName(file) + " / TinyXML", 1.30, textsOf({readWhole(file)}), Mode::kOff);
  }
  versusOff("(a) one no-op slot on each signal / off", 1.10, records, Mode::kOnWithSlots);
  versusOff("(a) notifications on without slots / off", 1.03, records, Mode::kOnWithoutSlots);
  versusOff("(b) one no-op slot on each signal / off", 1.10, text, Mode::kOnWithSlots);
  versusOff("(c) one no-op slot on each signal / off", 1.10, nested, Mode::kOnWithSlots);
}

// Peak memory: this program started again per subject and file, on a heap of its own.

std::size_t statusBytes(const char* field) {
  std::ifstream status("/proc/self/status");
  const std::string prefix = std::string(field) + ":";
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(prefix, 0) == 0) return std::stoul(line.substr(prefix.size())) * 1024;
  }
  return 0;
}

// Prints the resident memory one load of `file` adds at its peak; 1 when it does not load.
int measurePeak(const std::string& subject, const std::string& file) {
  const std::size_t before = statusBytes("VmRSS");
  bool loaded = false;
  std::size_t peak = 0;
  if (subject == "tinyxml") {
    TiXmlDocument document(file.c_str());
    loaded = document.LoadFile(TIXML_DEFAULT_ENCODING);
    peak = statusBytes("VmHWM");
  } else {
    XmlSerializer serializer;
    loaded = serializer.parse(file, false);
    peak = statusBytes("VmHWM");
  }
  std::cout << (peak > before ? peak - before : 0) << '\n';
  return loaded ? 0 : 1;
}

double peakOf(const std::string& self, const char* subject, const std::string& file) {
  const std::string command = "'" + self + "' --peak-of=" + subject + " '" + file + "'";
  FILE* const pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return 0;
  unsigned long long bytes = 0;
  const bool read = std::fscanf(pipe, "%llu", &bytes) == 1;
  return pclose(pipe) == 0 && read ? static_cast<double>(bytes) : 0;
}

std::string repeatedIn(const std::string& element, std::size_t bytes) {
  std::string text = "<root>\n";
  while (text.size() < bytes) text += element;
  return text + "</root>\n";
}

void peakGoals(const Options& options, const std::string& self) {
  const std::size_t bytes = options.peakBytes;
  std::string wide = tolv::bench::manyAttributes(XmlSerializer::kMaxAttributes);
  const struct {
    const char* name;
    double target;
    std::string text;
  } files[] = {
      {"`<a/>` repeated", 1.3, repeatedIn("<a/>\n", bytes)},
      {"`<a><b/></a>` repeated", 1.3, repeatedIn("<a><b/></a>\n", bytes)},
      {"(b) text", 1.3, tolv::bench::textHeavy(bytes)},
      {"one long text", 1.05, repeatedIn("some words of text &amp; more\n", bytes)},
      {"records of 8 attributes", 1.3, tolv::bench::attributeHeavy(bytes)},
      {"elements of 1,024 attributes", 1.3, repeatedIn(wide, bytes)},
  };
  char folder[] = "/tmp/tolv-data-goals.XXXXXX";
  if (mkdtemp(folder) == nullptr) return;
  const std::string file = std::string(folder) + "/peak.xml";
  for (const auto& input : files) {
    std::ofstream(file, std::ios::binary) << input.text;
    const double tinyXml = peakOf(self, "tinyxml", file);
    const double library = peakOf(self, "library", file);
    const double ratio = tinyXml > 0 ? library / tinyXml : 0;
    std::ostringstream name;
    name << "peak memory a load adds, " << input.name << ", " << (input.text.size() >> 20)
         << " MB: parse() " << static_cast<long>(library / (1 << 20)) << " MB / LoadFile "
         << static_cast<long>(tinyXml / (1 << 20)) << " MB";
    printGoal({name.str(), input.target, Figure{ratio, ratio, ratio}});
  }
  std::remove(file.c_str());
  rmdir(folder);
}

Options parseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--smoke") {
      options.smoke = true;
      options.rounds = 3;
      options.inputBytes = std::size_t{64} << 10;
      options.peakBytes = std::size_t{1} << 20;
    } else if (argument.rfind("--rounds=", 0) == 0) {
      options.rounds = std::max(1, std::stoi(argument.substr(9)));
    } else if (argument.rfind("--input-mb=", 0) == 0) {
      options.inputBytes = static_cast<std::size_t>(std::stod(argument.substr(11)) * (1 << 20));
    } else if (argument.rfind("--peak-mb=", 0) == 0) {
      options.peakBytes = static_cast<std::size_t>(std::stod(argument.substr(10)) * (1 << 20));
    } else {
      options.files.push_back(argument);
    }
  }
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]).rfind("--peak-of=", 0) == 0) {
    return measurePeak(argv[1] + 10, argv[2]);
  }
  const Options options = parseOptions(argc, argv);
  std::cout << "Goals: the median of " << options.rounds
            << " paired rounds' ratios, lowest - highest beside it; each subject's round on a "
               "trimmed heap, thread CPU time of whole load cycles. Peak memory: one load "
               "each in a process of its own.\n\n"
            << "| goal | target | median | spread | verdict |\n|---|---:|---:|---:|---|\n";
  timedGoals(options);
  char self[4096] = {};
  const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
  if (options.peakBytes > 0 && length > 0) peakGoals(options, self);
  return 0;
}
