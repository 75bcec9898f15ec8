// tolv-w3c-compare: sums up what tolv-xml --json made of the XML test suite's valid documents
// and compares each tree with the document's canonical form. scripts/w3c-check runs it; see
// there for what counts as a match.
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "CanonicalForm.h"

namespace {

using Json = nlohmann::json;
using tolv::tools::CanonicalElement;

// One row of the manifest. The path is the key that finds the document's Load, and output names
// the canonical form relative to the suite's directory, empty when there is none to compare with.
struct Test {
  std::string id;
  std::string path;
  std::string output;
};

// What the tool printed for one document.
struct Load {
  bool hasTree = false;
  // Shared, so that copying a Load, as run does for each test, does not copy the whole tree.
  std::shared_ptr<const Json> tree;
  std::string status;  // "Loaded" when the tool printed a tree and no report
  std::string description;
  int line = 0;
  int column = 0;
};

// Empty fields between tabs are kept, but one after a final tab is not: "a\tb\t" gives two fields.
// readManifest therefore has to allow for a missing third field.
std::vector<std::string> splitTabs(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream stream(line);
  std::string field;
  while (std::getline(stream, field, '\t')) fields.push_back(field);
  return fields;
}

std::vector<Test> readManifest(const std::string& suite) {
  std::ifstream in(suite + "/manifest.tsv");
  std::vector<Test> tests;
  std::string line;
  std::getline(in, line);  // the column names
  while (std::getline(in, line)) {
    const std::vector<std::string> fields = splitTabs(line);
    // Blank lines and rows without a path are passed over and do not count as documents.
    if (fields.size() < 2) continue;
    tests.push_back({fields[0], fields[1], fields.size() > 2 ? fields[2] : std::string()});
  }
  return tests;
}

// Collects the tool's JSON lines by file name. A document may have several lines, one with its
// tree and one with a report, and they are merged into one Load in whichever order they come.
std::map<std::string, Load> readLoads(const std::string& jsonLines) {
  std::ifstream in(jsonLines);
  std::map<std::string, Load> loads;
  std::string line;
  while (std::getline(in, line)) {
    // With exceptions off, a line that is not JSON yields a discarded value, which is no object
    // and so is skipped by the next check.
    const Json record = Json::parse(line, nullptr, /*allow_exceptions=*/false);
    if (!record.is_object() || !record.contains("file")) continue;
    Load& load = loads[record["file"].get<std::string>()];
    if (record.contains("node")) {
      load.hasTree = true;
      load.tree = std::make_shared<const Json>(record["node"]);
      // Only fills an empty status, so a report read earlier keeps its own; a report read later
      // overwrites "Loaded" below.
      if (load.status.empty()) load.status = "Loaded";
    } else {
      // The defaults serve for absent keys only. A value of another type, such as a text for the
      // line number, throws and ends the run in main.
      load.status = record.value("status", "");
      load.description = record.value("description", "");
      load.line = record.value("line", 0);
      load.column = record.value("column", 0);
    }
  }
  return loads;
}

bool isXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Runs of white space made one space, and none at either end: TinyXML's reading of a piece.
std::string condensed(const std::string& text, bool dropSpace) {
  std::string out;
  bool pending = false;
  for (const char c : text) {
    if (isXmlSpace(c)) {
      // A run at the start leaves pending false, and a run at the end is never written because no
      // character follows it. So "  a \n b " becomes "a b", or "ab" with dropSpace.
      pending = !out.empty();
      continue;
    }
    if (pending && !dropSpace) out += ' ';
    pending = false;
    out += c;
  }
  return out;
}

// Each piece is condensed by itself and joined to the next with nothing between, so the pieces "x
// " and " y" give "xy" with either setting of dropSpace.
std::string canonicalText(const CanonicalElement& element, bool dropSpace) {
  std::string text;
  for (const std::string& piece : element.textPieces) text += condensed(piece, dropSpace);
  return text;
}

// Writes the text as a JSON string, so tabs and line ends are escaped and a mismatch stays on one
// line of output. Bytes that are not valid UTF-8 are replaced, where the default handler would
// throw.
std::string quoted(const std::string& text) {
  return Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The first difference between `tree` and `element`, at `path`; the empty text when none.
std::string difference(const Json& tree, const CanonicalElement& element, const std::string& path,
                       bool dropSpace) {
  const std::string name = tree.value("name", "");
  if (name != element.name)
    return path + ": element " + quoted(name) + " for " + quoted(element.name);
  std::map<std::string, std::string> attributes;
  for (const auto& attribute : tree["attributes"].items()) {
    // Canonical attributes are all text, so a value the tree holds as another JSON type is
    // compared by its JSON spelling: the number 5 as "5", true as "true".
    attributes[attribute.key()] = attribute.value().is_string()
                                      ? attribute.value().get<std::string>()
                                      : attribute.value().dump();
  }
  // Both sides are sorted maps, so the order in which attributes were written does not matter.
  if (attributes != element.attributes) {
    return path + ": attributes " + quoted(Json(attributes).dump()) + " for " +
           quoted(Json(element.attributes).dump());
  }
  // The tree has one text for the whole element, so it is condensed in one go, while the expected
  // text is condensed piece by piece. With dropSpace both lose all their white space, and where
  // the pieces were split no longer matters.
  const std::string text = condensed(tree.value("text", ""), dropSpace);
  const std::string expected = canonicalText(element, dropSpace);
  if (text != expected) return path + ": text " + quoted(text) + " for " + quoted(expected);
  const Json& children = tree["children"];
  if (children.size() != element.children.size()) {
    return path + ": " + std::to_string(children.size()) + " children for " +
           std::to_string(element.children.size());
  }
  // The sizes are equal here, so one index serves both sides. Children are paired by position, and
  // the number in the path counts all siblings from 1: an a after a b in doc is /doc/a[2].
  for (std::size_t i = 0; i < children.size(); ++i) {
    std::string found = difference(
        children[i], element.children[i],
        path + "/" + element.children[i].name + "[" + std::to_string(i + 1) + "]", dropSpace);
    if (!found.empty()) return found;
  }
  return {};
}

// Binary mode keeps the bytes as they are on platforms that translate line ends. A file that
// cannot be opened reads as empty text, which readCanonicalForm refuses, so it ends as a mismatch.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

struct Options {
  std::string suite;
  std::string jsonLines;
  bool listMismatches = false;
  bool listPartly = false;
  bool listFailures = false;
};

// loads and failures add up to the number of tests. canonical counts the tests that name a
// canonical form, matches is a part of those, and spaceKept a part of matches.
struct Tally {
  std::map<std::string, int> loadStatuses;
  std::map<std::string, int> failureStatuses;
  int loads = 0;
  int failures = 0;
  int canonical = 0;
  int matches = 0;
  int spaceKept = 0;
};

void compareCanonical(const Options& options, const Test& test, const Load& load, Tally* tally) {
  // Counted before anything can go wrong, so a document that did not load or a form that cannot be
  // read lowers the share of matches.
  ++tally->canonical;
  std::string why;
  CanonicalElement element;
  if (!load.hasTree) {
    why = "not loaded";
  } else if (!tolv::tools::readCanonicalForm(readFile(options.suite + "/" + test.output), &element,
                                             &why)) {
    why = "canonical form unreadable: " + why;
  } else {
    why = difference(*load.tree, element, "/" + element.name, /*dropSpace=*/true);
    if (why.empty()) {
      ++tally->matches;
      // The stricter comparison runs only after the looser one has succeeded; texts that agree
      // with single spaces kept also agree once those are dropped, so no strict match is missed.
      if (difference(*load.tree, element, "/" + element.name, false).empty()) ++tally->spaceKept;
      return;
    }
  }
  if (options.listMismatches) std::cout << "mismatch\t" << test.id << '\t' << why << '\n';
}

// Lists the statuses in the map's sorted order: A counted twice and B once give "A 2, B 1".
std::string counts(const std::map<std::string, int>& statuses) {
  std::string text;
  for (const auto& status : statuses) {
    if (!text.empty()) text += ", ";
    text += status.first + ' ' + std::to_string(status.second);
  }
  return text;
}

void printReport(const char* kind, const Test& test, const Load& load) {
  std::cout << kind << '\t' << test.id << '\t' << test.path << '\t' << load.status;
  if (load.line > 0) std::cout << " at " << load.line << ':' << load.column;
  std::cout << '\t' << load.description << '\n';
}

int run(int argc, char** argv) {
  Options options;
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--list-mismatches") {
      options.listMismatches = true;
    } else if (argument == "--list-partly") {
      options.listPartly = true;
    } else if (argument == "--list-failures") {
      options.listFailures = true;
    } else {
      // An unknown option lands here too and counts as a positional argument, so it normally
      // brings up the usage text.
      positional.push_back(argument);
    }
  }
  if (positional.size() != 2) {
    std::cerr << "usage: tolv-w3c-compare [--list-mismatches] [--list-partly] [--list-failures] "
                 "SUITE JSON_LINES\n";
    return 2;
  }
  options.suite = positional[0];
  options.jsonLines = positional[1];
  const std::vector<Test> tests = readManifest(options.suite);
  const std::map<std::string, Load> loads = readLoads(options.jsonLines);
  Tally tally;
  for (const Test& test : tests) {
    // The manifest's path has to equal the "file" value of the JSON line exactly, as nothing is
    // normalized.
    const auto found = loads.find(test.path);
    // A document the tool said nothing about becomes a failure of its own status, so it still
    // appears in the totals and under --list-failures.
    const Load load = found != loads.end()
                          ? found->second
                          : Load{false, {}, "NoOutput", "the tool printed nothing for it", 0, 0};
    if (load.hasTree) {
      ++tally.loads;
      ++tally.loadStatuses[load.status];
      if (options.listPartly && load.status != "Loaded") printReport("partly", test, load);
    } else {
      ++tally.failures;
      ++tally.failureStatuses[load.status];
      if (options.listFailures) printReport("failed", test, load);
    }
    // Runs for failed loads as well, which are then counted as forms that do not match.
    if (!test.output.empty()) compareCanonical(options, test, load, &tally);
  }
  std::cout << "w3c-check: " << tests.size() << " documents: " << tally.loads << " load ("
            << counts(tally.loadStatuses) << "), " << tally.failures << " fail ("
            << counts(tally.failureStatuses) << "); canonical forms: " << tally.matches << " of "
            << tally.canonical << " match (" << tally.spaceKept
            << " of them with white space condensed, not dropped)\n";
  // Mismatches and failed loads do not change the exit status; a manifest that yields no tests, as
  // when it cannot be opened, gives 2 like wrong usage.
  return tests.empty() ? 2 : 0;
}

}  // namespace

// A JSON line of an unexpected shape (another tool's output) ends the run with its reason.
int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::exception& error) {
    std::cerr << "tolv-w3c-compare: " << error.what() << '\n';
    return 2;
  }
}
