// The goals as a user pays them: each one a ratio of two subjects, timed in paired rounds.
//
//   tolv_data_goals [--smoke] [--rounds=N] [--input-mb=N] [--peak-mb=N] [FILE...]
//   tolv_data_goals --list
//
// A round times both subjects back to back, in alternating order, each on a heap trimmed
// just before it (malloc_trim, untimed), so that neither runs on the free lists the other
// left; the time is the thread's CPU time of whole cycles. A goal's figure is the median of
// the rounds' ratios, printed with their lowest and highest. Peak memory is measured in
// processes of their own (this program again, with --peak-of), each on a fresh heap.
// FILE names real files, each a row of its own. The targets come from GoalTable.cpp;
// --list prints them without timing anything. Prints markdown tables.

#include <tinyxml.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <tolv/data/dom/xml/XmlSerializer.h>

#include "BenchHeap.h"
#include "BenchInputs.h"
#include "GoalCycles.h"
#include "GoalTable.h"
#include "PairedRounds.h"
#include "TreeReading.h"

namespace {

using tolv::bench::cells;
using tolv::bench::CycleGoal;
using tolv::bench::Cycles;
using tolv::bench::Figure;
using tolv::bench::fixed;
using tolv::bench::GoalInput;
using tolv::bench::kNoTarget;
using tolv::bench::LibraryLoad;
using tolv::bench::Notify;
using tolv::bench::PeakGoal;
using tolv::bench::SlotGoal;
using tolv::bench::SlotGoalKind;
using tolv::bench::Texts;
using tolv::bench::textsOf;
using tolv::data::dom::xml::XmlSerializer;
using Cycle = tolv::bench::Cycle;

// The defaults make a full run: 11 rounds, inputs of 4 MiB (4 << 20 = 4194304 bytes) and peak
// files of 32 MiB. parseOptions() fills it once and main() passes it on as const.
struct Options {
  bool smoke = false;
  bool list = false;
  int rounds = 11;
  std::size_t inputBytes = std::size_t{4} << 20;
  // Size of each generated peak file. Zero makes main() leave the peak tables out.
  std::size_t peakBytes = std::size_t{32} << 20;
  // Each file gets its own row under a goal whose input is kRealFile; with none given, such a goal
  // prints no row.
  std::vector<std::string> files;
};

// Ratios of `subject` to `baseline` over the options' paired rounds.
Figure paired(const Cycle& subject, const Cycle& baseline, const Options& options) {
  return tolv::bench::pairedRatio(subject, baseline, options.rounds, options.smoke ? 0.001 : 0.05);
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string and no error here.
std::string readWhole(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Without a slash find_last_of() gives npos, and npos + 1 wraps to 0, so the whole path is kept:
// "a/b.xml" becomes "b.xml", and "b.xml" stays as it is.
std::string baseName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// The generated inputs of the timed goals, each made once.
struct GoalTexts {
  Texts records;
  Texts text;
  Texts nested;
  Texts maxAttributes;
  // Filled in the constructor's body, since it gathers several documents where the other members
  // hold one each.
  Texts small;

  explicit GoalTexts(std::size_t bytes)
      : records(textsOf({tolv::bench::variedRecords(bytes)})),
        text(textsOf({tolv::bench::textHeavy(bytes)})),
        nested(textsOf({tolv::bench::nested(bytes, 200)})),
        maxAttributes(textsOf({tolv::bench::manyAttributes(XmlSerializer::kMaxAttributes)})) {
    std::vector<std::string> texts;
    for (const auto& document : tolv::bench::smallDocuments()) texts.emplace_back(document.text);
    small = textsOf(texts);
  }

  // The reference points into this object, so it must outlive the cycles made from it. A real file
  // has no texts here and would fall to the default, the element with the most attributes; callers
  // therefore handle kRealFile before they ask.
  const Texts& of(GoalInput input) const {
    switch (input) {
      // Both small goals load the same documents. What differs is the serializer, which cycleRow()
      // chooses from the goal's input.
      case GoalInput::kSmallReused:
      case GoalInput::kSmallNew:
        return small;
      case GoalInput::kRecords:
        return records;
      case GoalInput::kText:
        return text;
      case GoalInput::kNested:
        return nested;
      default:
        return maxAttributes;
    }
  }
};

// Nine columns: the name, then target, median, spread and verdict for the load and again for the
// read cycle. The rows of cycleRow() and peakGoals() must keep this count, although the latter
// prints a heading of its own.
const char* const kSideBySide =
    "| goal | load: target | median | spread | verdict | read cycle: target | median | spread | "
    "verdict |\n|---|---:|---:|---:|---|---:|---:|---:|---|\n";

// Prints one row from two independent comparisons, the plain load and the read cycle. In each,
// both subjects get the same walk flag, so that a walk of the tree is never set against a load
// without one.
void cycleRow(const CycleGoal& goal, const std::string& name, const Texts& texts,
              const Options& options) {
  Cycles cycles;
  // Only this goal pays for a new serializer with each load; the others measure one that is
  // reused.
  const bool fresh = goal.input == GoalInput::kSmallNew;
  const Figure load = paired(cycles.library(texts, LibraryLoad{false, fresh, Notify::kOff}),
                             cycles.tinyXml(texts, false), options);
  const Figure read = paired(cycles.library(texts, LibraryLoad{true, fresh, Notify::kOff}),
                             cycles.tinyXml(texts, true), options);
  std::cout << "| " << name << " / TinyXML | " << cells(goal.loadTarget, load) << " | "
            << cells(goal.readTarget, read) << " |\n";
}

void timedCycleGoals(const GoalTexts& inputs, const Options& options) {
  std::cout << "Load: parseData(), getDocumentNode(), reset() and the handle's release against "
               "TinyXML's Parse and delete. Read cycle: the same with a walk of the whole tree "
               "in between, every name and every attribute's name and value read (the library "
               "through getName(), getAttributes() and getNodes(), TinyXML through its "
               "elements and attributes).\n\n"
            << kSideBySide;
  for (const CycleGoal& goal : tolv::bench::cycleGoals()) {
    if (goal.input != GoalInput::kRealFile) {
      cycleRow(goal, goal.name, inputs.of(goal.input), options);
      continue;
    }
    // A goal on real files becomes one row per file. The texts made in the call below live until
    // cycleRow() returns, so only one file's texts are held at a time.
    for (const std::string& file : options.files) {
      cycleRow(goal, goal.name + " " + baseName(file), textsOf({readWhole(file)}), options);
    }
  }
}

// The figure has no target and so no verdict; the row fills those cells with a dash and "for
// scale" to match the five columns of the heading.
void mapFloorRow(const std::string& name, const Texts& texts, const Options& options) {
  const Cycles cycles;
  const Figure figure = paired(cycles.tinyXmlWithMaps(texts), cycles.tinyXml(texts, true), options);
  std::cout << "| " << name << " | - | " << fixed(figure.median) << " | " << fixed(figure.low)
            << " - " << fixed(figure.high) << " | for scale |\n";
}

// What the public attribute map alone adds to TinyXML's own read cycle.
void mapFloors(const GoalTexts& inputs, const Options& options) {
  std::cout << "\nThe floor of the attribute maps: TinyXML's read cycle with an "
               "INode::AttributeMap made for every element with attributes, as the library "
               "makes one, against TinyXML's read cycle.\n\n"
            << "| input | target | median | spread | verdict |\n|---|---:|---:|---:|---|\n";
  // The outer loop sets the order of the rows, and the inner one is there to find the goal's name
  // for the input. An input that several cycle goals share gets a row for each of them.
  for (const GoalInput input : tolv::bench::mapFloorInputs()) {
    for (const CycleGoal& goal : tolv::bench::cycleGoals()) {
      if (goal.input != input) continue;
      if (input != GoalInput::kRealFile) {
        mapFloorRow(goal.name, inputs.of(input), options);
        continue;
      }
      for (const std::string& file : options.files) {
        mapFloorRow(goal.name + " " + baseName(file), textsOf({readWhole(file)}), options);
      }
    }
  }
}

// What one subject adds to another's time, in the other's time.
Figure added(const Figure& ratio) {
  // A ratio of 1.08 with a spread of 1.05 to 1.12 becomes 0.08 with 0.05 to 0.12: the extra time
  // as a share of the baseline's.
  return Figure{ratio.median - 1, ratio.low - 1, ratio.high - 1};
}

// What the baseline spends beyond a subject that does less, in the baseline's time.
Figure spared(const Figure& ratio) {
  // Subtracting from 1 reverses the order, so low comes from the ratio's high and the reverse. A
  // ratio of 0.90 with a spread of 0.88 to 0.93 becomes 0.10 with 0.07 to 0.12.
  return Figure{1 - ratio.median, 1 - ratio.high, 1 - ratio.low};
}

// Gives two table cells, the median and the range, without the outer bars; the caller adds those.
std::string spread(const Figure& figure) {
  return fixed(figure.median) + " | " + fixed(figure.low) + " - " + fixed(figure.high);
}

// Both figures share the baseline cycle, but paired() is called for each, so each has baseline
// timings from its own rounds. The check does more than the baseline and goes through added(); the
// parse without places does less and goes through spared().
void checkRow(const std::string& name, const Texts& texts, const Options& options) {
  Cycles cycles;
  const Cycle tinyXml = cycles.tinyXml(texts, false);
  const Figure check = added(paired(cycles.wellFormedCheck(texts), tinyXml, options));
  const Figure count = spared(paired(cycles.tinyXmlWithoutPlaces(texts), tinyXml, options));
  std::cout << "| " << name << " | " << spread(check) << " | " << spread(count) << " |\n";
}

// What the check for XML's rules adds to a load, and what the count of places costs TinyXML,
// which the check's verdict spares a text that keeps the rules, on every input of the cycle
// goals (a new serializer changes neither).
void wellFormedCheckCost(const GoalTexts& inputs, const Options& options) {
  std::cout << "\nThe check of the text for XML's rules, and TinyXML's count of lines and "
               "columns, which a load spares where the check finds the text keeping the rules "
               "(the elements are then placed from their start tags). The check: TinyXML's "
               "Parse and delete, each text checked first as a load checks it, against the "
               "same without it, as the time it adds. The count: the same Parse and delete with a "
               "tab size of 0, which counts no place, against TinyXML's own, as the time it "
               "saves. Both in the time of TinyXML's Parse and delete.\n\n"
            << "| input | the check adds | spread | TinyXML's count of places takes | spread "
               "|\n|---|---:|---:|---:|---:|\n";
  for (const CycleGoal& goal : tolv::bench::cycleGoals()) {
    // of() gives this input the same texts as kSmallReused, so a row for it would repeat the same
    // measurement.
    if (goal.input == GoalInput::kSmallNew) continue;
    if (goal.input != GoalInput::kRealFile) {
      checkRow(goal.name, inputs.of(goal.input), options);
      continue;
    }
    for (const std::string& file : options.files) {
      checkRow(goal.name + " " + baseName(file), textsOf({readWhole(file)}), options);
    }
  }
}

// A bare kind gets the same Notify as its full counterpart, with kBareByConstRef reaching the
// default. Whether the signals fire inside a load or after it is decided by the caller.
Notify notifyOf(SlotGoalKind kind) {
  switch (kind) {
    case SlotGoalKind::kNoSlot:
      return Notify::kOnWithoutSlots;
    case SlotGoalKind::kByValue:
    case SlotGoalKind::kBareByValue:
      return Notify::kSlotsByValue;
    default:
      return Notify::kSlotsByConstRef;
  }
}

void timedSlotGoals(const GoalTexts& inputs, const Options& options) {
  std::cout << "\nNotifications: the load with them on against the same load with them off "
               "(the floors: the load with them off, then bare signals of the serializer's "
               "signal types firing the calls that load fires).\n\n"
            << "| goal | target | median | spread | verdict |\n|---|---:|---:|---:|---|\n";
  for (const SlotGoal& goal : tolv::bench::slotGoals()) {
    // Made anew for each goal, so that no goal takes over the cycles of the one before.
    Cycles cycles;
    const Texts& texts = inputs.of(goal.input);
    const Notify notify = notifyOf(goal.kind);
    // The bare kinds give the floor: the signals fire after a load with notifications off, so the
    // figure holds the cost of the calls without the load's own work to make them.
    const bool bare =
        goal.kind == SlotGoalKind::kBareByValue || goal.kind == SlotGoalKind::kBareByConstRef;
    const Cycle subject = bare ? cycles.loadThenBareSignals(texts, notify)
                               : cycles.library(texts, LibraryLoad{false, false, notify});
    const Figure figure = paired(subject, cycles.library(texts, LibraryLoad{}), options);
    std::cout << "| " << goal.name << " / off | " << cells(goal.target, figure) << " |\n";
  }
}

// Peak memory: this program started again per subject and file, on a heap of its own.

std::size_t statusBytes(const char* field) {
  // The kernel writes lines such as "VmRSS:     1234 kB". The colon in the prefix keeps a longer
  // field name from matching, stoul() skips the blanks and stops before the unit, and 1234 becomes
  // 1234 * 1024 = 1263616 bytes. A field that is not found gives 0.
  std::ifstream status("/proc/self/status");
  const std::string prefix = std::string(field) + ":";
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(prefix, 0) == 0) return std::stoul(line.substr(prefix.size())) * 1024;
  }
  return 0;
}

// Prints the resident memory one load of `file` adds at its peak; 1 when it does not load.
// Subjects: tinyxml (LoadFile), tinyxml-maps (LoadFile, then an attribute map made beside
// every element that has attributes), library (parse()), library-read (parse(), then every
// attribute map of the tree read).
int measurePeak(const std::string& subject, const std::string& file) {
  // Taken before the document or serializer exists, so the difference includes them. The peak read
  // later is the highest of the process's whole life, which is why each subject needs a process
  // that has done nothing else large.
  const std::size_t before = statusBytes("VmRSS");
  bool loaded = false;
  std::size_t peak = 0;
  if (subject == "tinyxml" || subject == "tinyxml-maps") {
    TiXmlDocument document(file.c_str());
    loaded = document.LoadFile(TIXML_DEFAULT_ENCODING);
    // The count goes to stderr because peakOf() reads stdout and expects the number of bytes there
    // first. The maps live until the end of that statement, beside the loaded document, so the
    // high-water mark read next includes both.
    if (loaded && subject == "tinyxml-maps") {
      std::cerr << tolv::bench::mapsOf(*document.RootElement()).size() << " maps\n";
    }
    peak = statusBytes("VmHWM");
  } else {
    // Any subject other than the two TinyXML names comes here, and only "library-read" adds the
    // walk.
    XmlSerializer serializer;
    loaded = serializer.parse(file, false);
    if (loaded && subject == "library-read") {
      std::cerr << tolv::bench::readTree(*serializer.getDocumentNode()) << " bytes read\n";
    }
    peak = statusBytes("VmHWM");
  }
  // The sizes are unsigned, so a peak at or below the start is printed as 0 instead of wrapping
  // round. The number is printed even after a failed load; the exit status is what tells peakOf()
  // to drop it.
  std::cout << (peak > before ? peak - before : 0) << '\n';
  return loaded ? 0 : 1;
}

// Runs measurePeak() in a child and reads its one number. Gives 0 when the child cannot be
// started, prints no number or exits with a failure, which the ratio in peakGoals() has to allow
// for.
double peakOf(const std::string& self, const char* subject, const std::string& file) {
  const std::string command = "'" + self + "' --peak-of=" + subject + " '" + file + "' 2>/dev/null";
  FILE* const pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return 0;
  unsigned long long bytes = 0;
  const bool read = std::fscanf(pipe, "%llu", &bytes) == 1;
  // pclose() stands first in the condition so that the child is waited for even when no number was
  // read.
  return pclose(pipe) == 0 && read ? static_cast<double>(bytes) : 0;
}

// Adds whole elements until the text has at least `bytes`, then closes the root, so the result
// runs slightly over. With 20 bytes and "<a/>\n" the text grows 7, 12, 17, 22, and the end tag's
// line makes it 30. The element must not be empty, or the loop would not end.
std::string repeatedIn(const std::string& element, std::size_t bytes) {
  std::string text = "<root>\n";
  while (text.size() < bytes) text += element;
  return text + "</root>\n";
}

std::string peakText(PeakGoal::Shape shape, std::size_t bytes) {
  switch (shape) {
    case PeakGoal::Shape::kEmptyElements:
      return repeatedIn("<a/>\n", bytes);
    case PeakGoal::Shape::kNestedPairs:
      return repeatedIn("<a><b/></a>\n", bytes);
    case PeakGoal::Shape::kText:
      return tolv::bench::textHeavy(bytes);
    case PeakGoal::Shape::kLongText:
      return repeatedIn("some words of text &amp; more\n", bytes);
    case PeakGoal::Shape::kRecords:
      return tolv::bench::attributeHeavy(bytes);
    default:
      // The element is generated once and then repeated, so every copy carries the same
      // attributes.
      return repeatedIn(tolv::bench::manyAttributes(XmlSerializer::kMaxAttributes), bytes);
  }
}

// Cuts off the fraction: 1.9 MiB is shown as 1. The ratios are computed from the full byte counts.
std::string megabytes(double bytes) { return std::to_string(static_cast<long>(bytes / (1 << 20))); }

// Writes one file per goal, measures four subjects on it one after the other, and sets them
// against TinyXML's figure. Without a scratch folder it returns before printing anything.
void peakGoals(const Options& options, const std::string& self) {
  // mkdtemp() writes the folder's real name over the X's, so this has to be a writable array and
  // not a pointer to a literal.
  char folder[] = "/tmp/tolv-data-goals.XXXXXX";
  if (mkdtemp(folder) == nullptr) return;
  std::cout
      << "\nPeak memory one load adds, parse() against TinyXML's LoadFile of the same "
      << (options.peakBytes >> 20)
      << " MB file; every map read: parse() and then every attribute map of the tree read. "
         "Beside the name, in MB: LoadFile, parse(), parse() with every map read; and the "
         "floor of the maps, LoadFile with an attribute map made beside every element that "
         "has attributes, as a multiple of LoadFile.\n\n"
      << "| goal | load: target | median | spread | verdict | every map read: target | median "
         "| spread | verdict |\n|---|---:|---:|---:|---|---:|---:|---:|---|\n";
  const std::string file = std::string(folder) + "/peak.xml";
  for (const PeakGoal& goal : tolv::bench::peakGoals()) {
    // The stream is a temporary, closed at the end of this statement, so the children started
    // below find the whole file. Each goal overwrites the file of the one before.
    std::ofstream(file, std::ios::binary) << peakText(goal.shape, options.peakBytes);
    const double tinyXml = peakOf(self, "tinyxml", file);
    const double load = peakOf(self, "library", file);
    const double read = peakOf(self, "library-read", file);
    const double floor = peakOf(self, "tinyxml-maps", file);
    // There is one measurement per subject, so median, low and high are the same value: 96 MB
    // against 48 MB gives 2 in all three. A TinyXML figure of 0, which is what a failed child
    // gives, makes the ratio 0 and avoids the division.
    const auto ratio = [tinyXml](double bytes) {
      const double value = tinyXml > 0 ? bytes / tinyXml : 0;
      return Figure{value, value, value};
    };
    std::cout << "| peak memory, " << goal.name << " (" << megabytes(tinyXml) << ", "
              << megabytes(load) << ", " << megabytes(read) << "; floor "
              << fixed(ratio(floor).median) << ") | " << cells(goal.loadTarget, ratio(load))
              << " | " << cells(goal.readTarget, ratio(read)) << " |\n";
  }
  // The file has to go first, since rmdir() removes only an empty folder.
  std::remove(file.c_str());
  rmdir(folder);
}

// The goal tables with their targets only.
void listGoals() {
  const auto target = [](double value) { return value == kNoTarget ? "-" : fixed(value); };
  std::cout << "| goal | load: target | read cycle: target |\n|---|---:|---:|\n";
  for (const CycleGoal& goal : tolv::bench::cycleGoals()) {
    std::cout << "| " << goal.name << " / TinyXML | " << target(goal.loadTarget) << " | "
              << target(goal.readTarget) << " |\n";
  }
  std::cout << "\n| goal | load: target | every map read: target |\n|---|---:|---:|\n";
  for (const PeakGoal& goal : tolv::bench::peakGoals()) {
    std::cout << "| peak memory, " << goal.name << " | " << target(goal.loadTarget) << " | "
              << target(goal.readTarget) << " |\n";
  }
  std::cout << "\n| goal | target |\n|---|---:|\n";
  for (const SlotGoal& goal : tolv::bench::slotGoals()) {
    std::cout << "| " << goal.name << " / off | " << target(goal.target) << " |\n";
  }
}

// Arguments apply from left to right, and --smoke sets the rounds and both sizes, so later options
// override it: "--smoke --rounds=5" runs 5 rounds, "--rounds=5 --smoke" runs 3. An argument that
// matches no option is taken as a file name.
Options parseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--smoke") {
      options.smoke = true;
      options.rounds = 3;
      options.inputBytes = std::size_t{64} << 10;
      options.peakBytes = std::size_t{1} << 20;
    } else if (argument == "--list") {
      options.list = true;
    } else if (argument.rfind("--rounds=", 0) == 0) {
      // At least one round is kept, so that there is a ratio to take a median of; --rounds=0 runs
      // one.
      options.rounds = std::max(1, std::stoi(argument.substr(9)));
    } else if (argument.rfind("--input-mb=", 0) == 0) {
      // Read as a fraction, so 0.5 gives 524288 bytes. Text that is not a number makes stod()
      // throw, and nothing here catches it.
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
  // The child's side of peakOf(). It comes before parseOptions(), which would take --peak-of for a
  // file name, and before any other output, since the parent reads the first thing on stdout as
  // the number. The 10 skips the length of "--peak-of=".
  if (argc == 3 && std::string(argv[1]).rfind("--peak-of=", 0) == 0) {
    return measurePeak(argv[1] + 10, argv[2]);
  }
  const Options options = parseOptions(argc, argv);
  if (options.list) {
    listGoals();
    return 0;
  }
  std::cout << "Goals: the median of " << options.rounds
            << " paired rounds' ratios, lowest - highest beside it; each subject's round on a "
               "trimmed heap, thread CPU time of whole cycles. Peak memory: one load each in a "
               "process of its own.\n\n";
  {
    // The block ends the life of the generated texts before the peak tables make their own, larger
    // ones.
    const GoalTexts inputs(options.inputBytes);
    timedCycleGoals(inputs, options);
    mapFloors(inputs, options);
    wellFormedCheckCost(inputs, options);
    timedSlotGoals(inputs, options);
  }
  char self[4096] = {};
  // readlink() adds no terminator; the zeroed buffer and the byte held back supply it. The path is
  // resolved here because in the shell that popen() starts, /proc/self would name that shell. On
  // failure the length is -1 and the peak tables are left out.
  const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
  if (options.peakBytes > 0 && length > 0) peakGoals(options, self);
  return 0;
}
