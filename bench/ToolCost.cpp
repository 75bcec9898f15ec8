// What tolv-xml costs beside the library: `tolv-xml --check` of one large file against a
// program that does nothing but parse() it, each in a process of its own, in paired rounds
// whose order alternates; CPU time (user and system) and peak resident memory of each
// process, from wait4(). The median of the rounds' ratios, with the lowest and highest.
//   tolv_data_tool_cost [--mb=N] [--rounds=N] [FILE]
// Without FILE it writes records of eight attributes, N MB (200 by default), in /tmp.
//   tolv_data_tool_cost --parse-only FILE      the library's side: one parse(), nothing else
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <tolv/data/dom/xml/XmlSerializer.h>

namespace {

struct Cost {
  double cpuSeconds = 0;
  double peakBytes = 0;
};

// Runs `arguments` in a child process, its output thrown away; a zero cost when it fails.
Cost costOf(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  if (child < 0 || ::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    return {};
  }
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  return {seconds(usage.ru_utime) + seconds(usage.ru_stime),
          static_cast<double>(usage.ru_maxrss) * 1024.0};
}

std::string recordsFile(std::size_t bytes) {
  std::string path = "/tmp/tolv-data-tool-cost-" + std::to_string(::getpid()) + ".xml";
  std::ofstream out(path, std::ios::binary);
  out << "<?xml version='1.0'?>\n<records>\n";
  std::size_t written = 0;
  for (std::size_t i = 0; written < bytes; ++i) {
    const std::string n = std::to_string(i);
    const std::string record = "<record id=\"" + n + "\" name=\"n" + n + "\" kind=\"k" +
                               std::to_string(i % 13) + "\" a=\"" + std::to_string(i * 7) +
                               "\" b=\"v" + std::to_string(i % 101) + "\" c=\"x\" d=\"y" +
                               std::to_string(i % 5) + "\" e=\"z\"/>\n";
    out << record;
    written += record.size();
  }
  out << "</records>\n";
  return path;
}

void printRow(const std::string& goal, double target, std::vector<double> ratios) {
  std::sort(ratios.begin(), ratios.end());
  const double median = ratios[ratios.size() / 2];
  const std::string verdict =
      median <= target
          ? "met"
          : "missed by " + std::to_string(std::lround((median / target - 1) * 100)) + "%";
  char line[512];
  std::snprintf(line, sizeof line, "| %s | %.2f | %.3f | %.3f - %.3f | %s |", goal.c_str(), target,
                median, ratios.front(), ratios.back(), verdict.c_str());
  std::cout << line << '\n';
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--parse-only") {
    tolv::data::dom::xml::XmlSerializer serializer;
    return serializer.parse(argv[2], false) ? 0 : 1;
  }
  std::size_t megabytes = 200;
  int rounds = 5;
  std::string file;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument.rfind("--mb=", 0) == 0) {
      megabytes = std::stoul(argument.substr(5));
    } else if (argument.rfind("--rounds=", 0) == 0) {
      rounds = std::max(1, std::stoi(argument.substr(9)));
    } else {
      file = argument;
    }
  }
  const bool generated = file.empty();
  if (generated) file = recordsFile(megabytes << 20);
  const std::string self = "/proc/self/exe";
  char path[4096] = {};
  if (::readlink(self.c_str(), path, sizeof path - 1) <= 0) return 1;
  const std::vector<std::string> library{path, "--parse-only", file};
  const std::vector<std::string> check{TOLV_DATA_TOOL_PATH, "--check", file};
  const std::vector<std::string> stats{TOLV_DATA_TOOL_PATH, "--check", "--stats", file};
  std::vector<double> cpu, peak, statsPeak;
  for (int round = 0; round < rounds; ++round) {
    Cost ofLibrary, ofCheck, ofStats;
    if (round % 2 == 0) {
      ofLibrary = costOf(library);
      ofCheck = costOf(check);
      ofStats = costOf(stats);
    } else {
      ofStats = costOf(stats);
      ofCheck = costOf(check);
      ofLibrary = costOf(library);
    }
    if (ofLibrary.cpuSeconds <= 0 || ofCheck.cpuSeconds <= 0 || ofStats.peakBytes <= 0) {
      std::cerr << "tolv_data_tool_cost: a run failed\n";
      return 1;
    }
    cpu.push_back(ofCheck.cpuSeconds / ofLibrary.cpuSeconds);
    peak.push_back(ofCheck.peakBytes / ofLibrary.peakBytes);
    statsPeak.push_back(ofStats.peakBytes / ofCheck.peakBytes);
  }
  if (generated) std::remove(file.c_str());
  std::cout << "| goal | target | median | spread | verdict |\n|---|---:|---:|---:|---|\n";
  const std::string what = generated ? std::to_string(megabytes) + " MB of records" : file;
  printRow("tolv-xml --check / parse(), CPU time, " + what, 1.05, cpu);
  printRow("tolv-xml --check / parse(), peak resident memory, " + what, 1.05, peak);
  printRow("tolv-xml --check --stats / --check, peak resident memory, " + what, 1.02, statsPeak);
  return 0;
}
