// --check when memory runs out on its threads: every allocation a worker makes is made to
// fail in turn, alone or with every one after it, and the check still answers for each
// document, names those that ran out of memory and ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "Check.h"
#include "FailingAllocations.h"
#include "Options.h"
#include "TestHelpers.h"

// TinyXML is not exception-safe: a node it has made but not yet linked into its document is
// lost when a later allocation throws. LeakSanitizer is told of that, and of nothing else.
extern "C" const char*
__lsan_default_suppressions() {  // NOLINT(bugprone-reserved-identifier,readability-identifier-naming)
  return "leak:libtinyxml\n";
}

namespace {

using tolv::data::dom::test::ScratchDir;
using tolv::tools::checkDocuments;
using tolv::tools::Options;
using tolv::tools::OutputMode;

struct Exhaustion {
  const char* name;
  bool andAfter;  // every allocation from the first that fails on
  unsigned jobs;
  friend void PrintTo(const Exhaustion& e, std::ostream* out) { *out << e.name; }
};

class CheckOutOfMemoryTest : public ::testing::TestWithParam<Exhaustion> {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    std::filesystem::create_directories(dir_.path() + "/walk/sub");
    dir_.write("walk/a.xml", "<a x='1'><b/></a>");
    dir_.write("walk/sub/b.xml", "<b>text</b>");
    dir_.write("walk/c.xml", "<c>");
    options_.mode = OutputMode::kCheck;
    options_.stats = true;
    options_.jobs = GetParam().jobs;
    options_.inputs = {dir_.path() + "/walk", dir_.write("top.xml", "<top/>")};
  }

  ScratchDir dir_;
  Options options_;
};

// Each line on standard error is a document's own (its failure or --stats line) or
// "NAME: out of memory" for an input named by the check; the summary still counts.
TEST_P(CheckOutOfMemoryTest, ReportsEachInputThatRanOutOfMemoryAndGoesOn) {
  std::ostringstream cleanOut;
  std::ostringstream cleanErrors;
  ASSERT_EQ(checkDocuments(options_, cleanOut, cleanErrors), 1U);
  ASSERT_EQ(cleanOut.str(), "4 documents, 1 failed\n");
  long first = 0;
  for (;; ++first) {
    SCOPED_TRACE(first);
    std::ostringstream out;
    std::ostringstream errors;
    std::size_t failed = 0;
    int allocationFailures = 0;
    {
      const FailingAllocationsOfOtherThreads failing(first, GetParam().andAfter);
      failed = checkDocuments(options_, out, errors);
      allocationFailures = failing.failures();
    }
    if (allocationFailures == 0) {
      EXPECT_EQ(out.str(), cleanOut.str());
      break;
    }
    EXPECT_GE(failed, 1U);
    EXPECT_NE(errors.str().find(": out of memory\n"), std::string::npos) << errors.str();
    std::istringstream lines(errors.str());
    for (std::string line; std::getline(lines, line);) {
      const bool known =
          line.rfind(dir_.path(), 0) == 0 && (line.find(": out of memory") != std::string::npos ||
                                              line.find(": Error") != std::string::npos ||
                                              line.find(" elements, ") != std::string::npos);
      EXPECT_TRUE(known) << line;
    }
    EXPECT_NE(out.str().find(" failed"), std::string::npos) << out.str();
    if (first > 100000) break;
  }
  EXPECT_GT(first, 20);  // the workers allocate, and each point was reached
}

INSTANTIATE_TEST_SUITE_P(Exhaustions, CheckOutOfMemoryTest,
                         ::testing::Values(Exhaustion{"OneAllocationOneThread", false, 1},
                                           Exhaustion{"AllFromOneOnOneThread", true, 1},
                                           Exhaustion{"OneAllocationFourThreads", false, 4},
                                           Exhaustion{"AllFromOneOn64Threads", true, 64}),
                         [](const ::testing::TestParamInfo<Exhaustion>& param) {
                           return std::string(param.param.name);
                         });

// --stats counts attributes without making their maps, so that it costs no more memory than
// the check: the map of an element of 1,024 attributes is the one allocation too large here.
TEST(CheckStatsTest, CountsAttributesWithoutMakingTheirMaps) {
  ScratchDir dir;
  std::string element = "<wide";
  for (int i = 0; i < 1024; ++i) element += " a" + std::to_string(i) + "='v'";
  Options options;
  options.mode = OutputMode::kCheck;
  options.stats = true;
  options.jobs = 1;
  options.inputs = {dir.write("wide.xml", "<r>" + element + "/>" + element + "/></r>")};
  std::ostringstream out;
  std::ostringstream errors;
  int failures = 0;
  {
    const FailingAllocations noMap(std::size_t{48} << 10);
    EXPECT_EQ(checkDocuments(options, out, errors), 0U) << errors.str();
    failures = noMap.failures();
  }
  EXPECT_EQ(failures, 0);
  EXPECT_NE(errors.str().find(": 3 elements, 2048 attributes, depth 2, "), std::string::npos)
      << errors.str();
}

}  // namespace
