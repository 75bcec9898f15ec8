// tolv-xml: loads XML documents through tolv_data and prints their trees, their
// notifications or a check of many files.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "FailureReason.h"
#include "Options.h"
#include "TreeOutput.h"
#include "data/dom/xml/XmlSerializer.h"

namespace {

namespace dom = tolv::data::dom;
namespace fs = std::filesystem;
using tolv::tools::Options;
using tolv::tools::OutputMode;

enum ExitStatus { kSuccess = 0, kLoadFailed = 1, kUsageError = 2, kPathNotFound = 3 };

const char kUsage[] =
    "usage: tolv-xml [--json | --events | --check] [--get PATH[@ATTR]] [--stats] FILE...\n";

const char kHelp[] =
    "Loads XML documents with tolv_data and prints what it read.\n"
    "\n"
    "  (no option)      print each document's tree: one line per node, indented by depth,\n"
    "                   the name, then the attributes in name order as name=\"value\"\n"
    "  --json           print each tree as one line of JSON\n"
    "  --events         print the parse notifications as they fire (node NAME, attribute NAME)\n"
    "  --get PATH       print only the node at PATH (catalog/book/title: the first name is the\n"
    "                   root's); PATH@ATTR prints that attribute's value\n"
    "  --check          load every FILE, and every *.xml below a directory; print failures\n"
    "                   and a summary line\n"
    "  --stats          per document, on standard error: elements, attributes, deepest\n"
    "                   nesting, bytes, load time and MB/s\n"
    "  --help, --version\n"
    "\n"
    "A FILE of - is read from standard input. A document that cannot be loaded is named on\n"
    "standard error with the reason.\n"
    "\n"
    "Exit status: 0 every document loaded (and PATH found), 1 a document failed to load,\n"
    "2 wrong usage, 3 PATH not found.\n";

ExitStatus worse(ExitStatus a, ExitStatus b) {
  if (a == kLoadFailed || b == kLoadFailed) return kLoadFailed;
  return std::max(a, b);
}

struct TreeStats {
  std::size_t elements = 0;
  std::size_t attributes = 0;
  std::size_t depth = 0;
};

void measure(const dom::INode& node, std::size_t depth, TreeStats* stats) {
  ++stats->elements;
  stats->attributes += node.getAttributes().size();
  stats->depth = std::max(stats->depth, depth);
  for (const dom::NodePtr& child : node.getNodes()) measure(*child, depth + 1, stats);
}

void printStats(const std::string& name, const dom::INode& root, std::size_t bytes,
                std::chrono::duration<double> elapsed) {
  TreeStats stats;
  measure(root, 1, &stats);
  const double seconds = elapsed.count();
  const double megabytesPerSecond = seconds > 0 ? static_cast<double>(bytes) / 1e6 / seconds : 0;
  char timing[64];
  std::snprintf(timing, sizeof timing, "%.3f ms, %.1f MB/s", seconds * 1e3, megabytesPerSecond);
  std::cerr << name << ": " << stats.elements << " elements, " << stats.attributes
            << " attributes, depth " << stats.depth << ", " << bytes << " bytes, " << timing
            << '\n';
}

// Loads one input with the serializer and says why when it fails.
class Loader {
 public:
  explicit Loader(const Options& options)
      : events_(options.mode == OutputMode::kEvents), stats_(options.stats) {
    if (!events_) return;
    serializer_.connectNodeParsed(
        [](const dom::NodePtr& node) { std::cout << "node " << node->getName() << '\n'; });
    serializer_.connectAttributeParsed(
        [](const std::string& name) { std::cout << "attribute " << name << '\n'; });
  }

  /// Loads `input` ("-" for standard input); prints the reason and answers false on failure.
  bool load(const std::string& input) {
    const bool fromStandardInput = input == "-";
    std::string data;
    if (fromStandardInput) {
      data.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    }
    const auto start = std::chrono::steady_clock::now();
    const bool loaded = fromStandardInput ? serializer_.parseData(data, events_)
                                          : serializer_.parse(input, events_);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    if (!loaded) {
      std::cout.flush();
      std::cerr << input << ": "
                << (fromStandardInput ? tolv::tools::describeTextFailure(data)
                                      : tolv::tools::describeFileFailure(input))
                << '\n';
      return false;
    }
    if (stats_) {
      printStats(input, *serializer_.getDocumentNode(),
                 fromStandardInput ? data.size() : fileSize(input), elapsed);
    }
    return true;
  }

  dom::NodePtr document() const { return serializer_.getDocumentNode(); }

 private:
  static std::size_t fileSize(const std::string& fileName) {
    struct stat status = {};
    return ::stat(fileName.c_str(), &status) == 0 ? static_cast<std::size_t>(status.st_size) : 0;
  }

  dom::xml::XmlSerializer serializer_;
  bool events_;
  bool stats_;
};

// The node at `nodePath` (catalog/book/title), whose first name must be the root's; each
// further name is looked up with getNodeByName(), so the first child of that name is taken.
dom::NodePtr findNode(const dom::NodePtr& root, const std::string& nodePath) {
  const std::size_t rootEnd = std::min(nodePath.find('/'), nodePath.size());
  if (root->getName() != nodePath.substr(0, rootEnd)) return {};
  dom::NodePtr node = root;
  for (std::size_t begin = rootEnd + 1; node && begin <= nodePath.size();) {
    const std::size_t end = std::min(nodePath.find('/', begin), nodePath.size());
    node = node->getNodeByName(nodePath.substr(begin, end - begin));
    begin = end + 1;
  }
  return node;
}

void printNode(const Options& options, const dom::INode& node) {
  if (options.mode == OutputMode::kJson) {
    tolv::tools::printJson(std::cout, node);
  } else {
    tolv::tools::printTree(std::cout, node);
  }
}

// Prints the node at --get PATH, or with PATH@ATTR that attribute's value as it is.
ExitStatus printPath(const Options& options, const std::string& input, const dom::NodePtr& root) {
  const std::string& path = options.getPath;
  const std::size_t at = path.find('@');
  const dom::NodePtr node = findNode(root, path.substr(0, at));
  const bool wantsAttribute = at != std::string::npos;
  const std::string attribute = wantsAttribute ? path.substr(at + 1) : std::string();
  if (!node ||
      (wantsAttribute && node->getAttributes().find(attribute) == node->getAttributes().end())) {
    std::cout.flush();
    std::cerr << input << ": " << path << " not found\n";
    return kPathNotFound;
  }
  if (wantsAttribute) {
    std::cout << tolv::tools::valueText(node->getAttributeValue(attribute)) << '\n';
  } else {
    printNode(options, *node);
  }
  return kSuccess;
}

ExitStatus printDocuments(const Options& options) {
  Loader loader(options);
  ExitStatus status = kSuccess;
  for (const std::string& input : options.inputs) {
    if (!loader.load(input)) {
      status = worse(status, kLoadFailed);
    } else if (!options.getPath.empty()) {
      status = worse(status, printPath(options, input, loader.document()));
    } else if (options.mode != OutputMode::kEvents) {
      printNode(options, *loader.document());
    }
  }
  return status;
}

// A directory stands for every *.xml file below it, in name order; anything else for itself.
std::vector<std::string> documentsToCheck(const std::vector<std::string>& inputs) {
  std::vector<std::string> documents;
  for (const std::string& input : inputs) {
    std::error_code error;
    if (input == "-" || !fs::is_directory(input, error)) {
      documents.push_back(input);
      continue;
    }
    std::vector<std::string> found;
    for (fs::recursive_directory_iterator
             it(input, fs::directory_options::skip_permission_denied, error),
         end;
         !error && it != end; it.increment(error)) {
      if (it->path().extension() == ".xml" && !it->is_directory(error)) {
        found.push_back(it->path().string());
      }
    }
    std::sort(found.begin(), found.end());
    documents.insert(documents.end(), found.begin(), found.end());
  }
  return documents;
}

ExitStatus checkDocuments(const Options& options) {
  Loader loader(options);
  const std::vector<std::string> documents = documentsToCheck(options.inputs);
  std::size_t failed = 0;
  for (const std::string& document : documents) {
    if (!loader.load(document)) ++failed;
  }
  std::cout << documents.size() << (documents.size() == 1 ? " document, " : " documents, ")
            << failed << " failed\n";
  return failed == 0 ? kSuccess : kLoadFailed;
}

int printVersion() {
  const dom::xml::XmlSerializer serializer;
  const tolv::Version version = serializer.getVersion();
  std::cout << "tolv-xml " << TOLV_DATA_TOOL_VERSION << '\n'
            << serializer.getName() << ' ' << version.major << '.' << version.minor << '.'
            << version.patch << '\n';
  return kSuccess;
}

}  // namespace

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  Options options;
  std::string error;
  if (!tolv::tools::parseOptions(argc, argv, &options, &error)) {
    std::cerr << "tolv-xml: " << error << '\n' << kUsage << "Try tolv-xml --help.\n";
    return kUsageError;
  }
  if (options.help) {
    std::cout << kUsage << '\n' << kHelp;
    return kSuccess;
  }
  if (options.version) return printVersion();
  return options.mode == OutputMode::kCheck ? checkDocuments(options) : printDocuments(options);
}
