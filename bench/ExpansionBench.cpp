// What texts that use their internal subset cost: the expansions that must be refused (the
// billion laughs, one large entity referred to many times in content or in values) and one
// that grows the text within the limit, each loaded with parseData() in rounds.
//   tolv_data_expansion [--smoke] [--rounds=N]
// Per case: the load's result, the median time of a load with its lowest and highest, and the
// memory the load adds at its peak, measured in a child process of its own once the text is
// made. Prints a markdown table.
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <tolv/data/dom/xml/XmlSerializer.h>

namespace {

using tolv::data::dom::xml::toString;
using tolv::data::dom::xml::XmlSerializer;

std::string repeat(const std::string& piece, std::size_t count) {
  std::string out;
  out.reserve(piece.size() * count);
  for (std::size_t i = 0; i < count; ++i) out += piece;
  return out;
}

// Ten references to the level below on each of nine levels: 10^9 copies of "lol".
std::string billionLaughs() {
  std::string subset = "<!ENTITY lol0 'lol'>";
  for (int level = 1; level <= 9; ++level) {
    subset += "<!ENTITY lol" + std::to_string(level) + " '" +
              repeat("&lol" + std::to_string(level - 1) + ";", 10) + "'>";
  }
  return "<!DOCTYPE r [" + subset + "]><r>&lol9;</r>";
}

// An entity of `entityBytes` referred to `references` times through `reference`.
std::string oneLargeEntity(std::size_t entityBytes, const std::string& reference,
                           std::size_t references) {
  return "<!DOCTYPE r [<!ENTITY big '" + std::string(entityBytes, 'x') + "'>]><r>" +
         repeat(reference, references) + "</r>";
}

struct Case {
  std::string name;
  std::string text;
};

// A case of one large entity, named by its sizes and what became of it.
Case largeEntity(std::size_t entityBytes, std::size_t references, bool inValues,
                 const char* result) {
  return {std::to_string(entityBytes) + "-byte entity, " + std::to_string(references) +
              " references in " + (inValues ? "values" : "content") + " (" + result + ")",
          oneLargeEntity(entityBytes, inValues ? "<b v='&big;'/>" : "&big;", references)};
}

// A smoke run's texts are a tenth as large, and mean nothing.
std::vector<Case> cases(bool smoke) {
  const std::size_t scale = smoke ? 10 : 1;
  return {
      {"billion laughs (refused)", billionLaughs()},
      largeEntity(100000 / scale, 200000 / scale, false, "refused"),
      largeEntity(100000 / scale, 200000 / scale, true, "refused"),
      largeEntity(1000, 20000 / scale, true, "loaded, 70 times the text"),
  };
}

long statusKiB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field)));
  }
  return 0;
}

// The peak resident memory one load of `text` adds, in KiB: read in the process that loads,
// from a peak started anew (writing 5 to clear_refs) on a trimmed heap once the text is made.
long growthOfOneLoad(const std::string& text) {
  ::malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
  const long before = statusKiB("VmHWM:");
  XmlSerializer serializer;
  serializer.parseData(text, false);
  return statusKiB("VmHWM:") - before;
}

// growthOfOneLoad() of case `index`, in this program started again with --peak-of, so that no
// heap of an earlier load counts; -1 where that fails.
long peakGrowthKiB(std::size_t index, bool smoke) {
  const std::string command = "/proc/" + std::to_string(::getpid()) +
                              "/exe --peak-of=" + std::to_string(index) + (smoke ? " --smoke" : "");
  FILE* const child = ::popen(command.c_str(), "r");
  if (child == nullptr) return -1;
  long growth = -1;
  if (std::fscanf(child, "%ld", &growth) != 1) growth = -1;
  return ::pclose(child) == 0 ? growth : -1;
}

double secondsOfOneLoad(const std::string& text, std::string* result) {
  XmlSerializer serializer;
  const auto start = std::chrono::steady_clock::now();
  serializer.parseData(text, false);
  const auto stop = std::chrono::steady_clock::now();
  *result = toString(serializer.getLoadReport().status);
  return std::chrono::duration<double>(stop - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  bool smoke = false;
  int rounds = 7;
  long peakOf = -1;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--smoke") {
      smoke = true;
      rounds = 1;
    } else if (argument.rfind("--peak-of=", 0) == 0) {
      peakOf = std::stol(argument.substr(10));
    } else if (argument.rfind("--rounds=", 0) == 0) {
      rounds = std::max(1, std::stoi(argument.substr(9)));
    } else {
      std::cerr << "usage: tolv_data_expansion [--smoke] [--rounds=N]\n";
      return 2;
    }
  }
  const std::vector<Case> all = cases(smoke);
  if (peakOf >= 0) {
    if (static_cast<std::size_t>(peakOf) >= all.size()) return 1;
    std::cout << growthOfOneLoad(all[static_cast<std::size_t>(peakOf)].text) << '\n';
    return 0;
  }
  std::cout << "| text with an internal subset | bytes | result | ms per load (median, lowest to "
               "highest of "
            << rounds << ") | peak memory added |\n|---|---|---|---|---|\n";
  for (std::size_t index = 0; index < all.size(); ++index) {
    const Case& c = all[index];
    std::vector<double> times;
    std::string result;
    for (int round = 0; round < rounds; ++round) times.push_back(secondsOfOneLoad(c.text, &result));
    std::sort(times.begin(), times.end());
    char row[256];
    std::snprintf(row, sizeof row, "| %s | %zu | %s | %.2f (%.2f to %.2f) | %.1f MiB |\n",
                  c.name.c_str(), c.text.size(), result.c_str(), 1000 * times[times.size() / 2],
                  1000 * times.front(), 1000 * times.back(),
                  static_cast<double>(peakGrowthKiB(index, smoke)) / 1024);
    std::cout << row;
  }
  return 0;
}
