// What selecting with a Path costs, against the walk a client writes without one: a
// recursive walk of the whole tree that keeps the elements of one name.
//
//   tolv_data_path_bench [--smoke] [--rounds=N]
//
// The tree is one generated catalogue of about 100,000 elements, loaded once. A round times
// the walk (one that keeps the titles' texts for a path that ends in text()) and each path
// back to back, in alternating order, each on a heap trimmed just
// before it (malloc_trim, untimed); the time is the thread's CPU time. A path's figure is the
// median of the rounds' ratios of its time to the walk's, printed with their lowest and
// highest, beside the goal: no more than one walk per `//` step (one for a path without).
// Prints a markdown table.

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <iomanip>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include <tolv/data/dom/xml/Path.h>
#include <tolv/data/dom/xml/XmlNode.h>
#include <tolv/data/dom/xml/XmlSerializer.h>

#include "BenchHeap.h"

namespace {

using tolv::data::dom::INode;
using tolv::data::dom::NodePtr;
using tolv::data::dom::xml::Path;
using tolv::data::dom::xml::XmlSerializer;

// Shelves of books, a fifth of them holding a book of their own, each book with a title
// and an author: 1 + 1,100 * (1 + 25 * 3 + 5 * 3) = 100,101 elements.
std::string catalogue(int shelves) {
  std::string text = "<catalog>\n";
  for (int shelf = 0; shelf < shelves; ++shelf) {
    text += " <shelf floor='" + std::to_string(shelf % 7) + "'>\n";
    for (int book = 0; book < 25; ++book) {
      const char* lang = book % 3 == 0 ? "sv" : "en";
      text += "  <book lang='" + std::string(lang) + "'><title>Title " + std::to_string(book) +
              "</title><author>Author</author>";
      if (book % 5 == 0) {
        text += "<book lang='en'><title>Inner</title><author>Someone</author></book>";
      }
      text += "</book>\n";
    }
    text += " </shelf>\n";
  }
  return text + "</catalog>\n";
}

void keepNamed(const NodePtr& node, const std::string& name, INode::NodeList* kept) {
  if (node->getName() == name) kept->push_back(node);
  for (const NodePtr& child : node->getNodes()) keepNamed(child, name, kept);
}

void keepTexts(const NodePtr& node, const std::string& name, std::vector<std::string>* kept) {
  if (node->getName() == name) {
    std::string text = tolv::data::dom::xml::getText(node);
    if (!text.empty()) kept->push_back(std::move(text));
  }
  for (const NodePtr& child : node->getNodes()) keepTexts(child, name, kept);
}

int countElements(const NodePtr& node) {
  int count = 1;
  for (const NodePtr& child : node->getNodes()) count += countElements(child);
  return count;
}

double threadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

double timed(const std::function<std::size_t()>& run, int times) {
#ifdef TOLV_DATA_BENCH_HEAP
  malloc_trim(0);
#endif
  std::size_t found = 0;
  const double start = threadSeconds();
  for (int i = 0; i < times; ++i) found += run();
  const double seconds = threadSeconds() - start;
  if (found == 0) std::cerr << "selected nothing\n";
  return seconds;
}

struct Row {
  const char* path;
  int anyDepthSteps;
};

// One `//` step, as the walk, then more of them, and child steps alone.
const Row kRows[] = {
    {"//title", 1},
    {"//book[@lang='sv']/title", 1},
    {"//book/title/text()", 1},
    {"//*//title", 2},
    {"//shelf//book//title", 3},
    {"catalog/shelf[@floor='3']/book[@lang='sv']/title", 0},
};

}  // namespace

int main(int argc, char** argv) {
  int rounds = 21;
  int shelves = 1100;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--smoke") {
      rounds = 1;
      shelves = 10;
    } else if (argument.rfind("--rounds=", 0) == 0) {
      rounds = std::max(1, std::atoi(argument.c_str() + 9));
    }
  }
  XmlSerializer serializer;
  if (!serializer.parseData(catalogue(shelves), false)) return 1;
  const NodePtr root = serializer.getDocumentNode();
  const int times = 3;
  const std::function<std::size_t()> walkNodes = [&root]() {
    INode::NodeList kept;
    keepNamed(root, "title", &kept);
    return kept.size();
  };
  const std::function<std::size_t()> walkTexts = [&root]() {
    std::vector<std::string> kept;
    keepTexts(root, "title", &kept);
    return kept.size();
  };

  std::cout << "Path over " << countElements(root) << " elements: the median of " << rounds
            << " paired rounds of the ratio of select() (values() for text()) to a recursive "
               "walk that keeps every title (its text for text()), each on a trimmed heap, "
               "thread CPU time.\n\n"
            << "| path | `//` steps | walks: median | spread | goal | verdict |\n"
            << "|---|---:|---:|---:|---:|---|\n"
            << std::fixed << std::setprecision(2);
  for (const Row& row : kRows) {
    const Path path(row.path);
    const std::function<std::size_t()>& walk = path.givesValues() ? walkTexts : walkNodes;
    const std::function<std::size_t()> select = [&path, &root]() {
      return path.givesValues() ? path.values(root).size() : path.select(root).size();
    };
    std::vector<double> ratios;
    for (int round = 0; round < rounds; ++round) {
      const bool walkFirst = round % 2 == 0;
      const double first = timed(walkFirst ? walk : select, times);
      const double second = timed(walkFirst ? select : walk, times);
      ratios.push_back(walkFirst ? second / first : first / second);
    }
    std::sort(ratios.begin(), ratios.end());
    const double median = ratios[ratios.size() / 2];
    const int goal = std::max(1, row.anyDepthSteps);
    std::cout << "| `" << row.path << "` | " << row.anyDepthSteps << " | " << median << " | "
              << ratios.front() << " - " << ratios.back() << " | <= " << goal << " | "
              << (median <= goal ? "met" : "missed") << " |\n";
  }
  return 0;
}
