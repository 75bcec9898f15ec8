// Thousands of generated texts, each read by the library and by TinyXML alone; see
// DifferentialCheck.h for what is compared. The seed and the number of texts can be changed
// through TOLV_DATA_DIFFERENTIAL_SEED and TOLV_DATA_DIFFERENTIAL_TEXTS to hunt further.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "DifferentialCheck.h"
#include "TextGenerator.h"

namespace tolv {
namespace data {
namespace dom {
namespace xml {
namespace {

using differential::TextGenerator;

int fromEnvironment(const char* name, int fallback) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::atoi(value) : fallback;
}

struct GeneratorRun {
  unsigned seed;
  int texts;
};

GeneratorRun configuredRun(unsigned defaultSeed) {
  return GeneratorRun{static_cast<unsigned>(fromEnvironment("TOLV_DATA_DIFFERENTIAL_SEED",
                                                            static_cast<int>(defaultSeed))),
                      fromEnvironment("TOLV_DATA_DIFFERENTIAL_TEXTS", 3000)};
}

// Both results must come up often, else the generator has drifted and compares little.
void expectBothResults(int parsed, int texts, const char* road) {
  std::cout << "[ figures  ] " << road << ": " << texts << " texts compared, " << parsed
            << " parsed, " << texts - parsed << " false\n";
  EXPECT_GT(parsed, texts / 5);
  EXPECT_GT(texts - parsed, texts / 5);
}

TEST(DifferentialTest, ParseDataAgreesWithTinyXml) {
  const GeneratorRun run = configuredRun(20261222);
  TextGenerator generator(run.seed);
  int parsed = 0;
  for (int i = 0; i < run.texts; ++i) {
    const std::string text = generator.next();
    bool result = false;
    ASSERT_EQ(differential::checkData(text, &result), "")
        << "seed " << run.seed << ", text " << i << ": " << differential::printable(text, 4000);
    parsed += result ? 1 : 0;
  }
  expectBothResults(parsed, run.texts, "parseData");
}

TEST(DifferentialTest, ParseOfFileAgreesWithTinyXml) {
  const GeneratorRun run = configuredRun(7);
  const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("tolv_data_differential_" + std::to_string(::getpid()));
  TextGenerator generator(run.seed);
  int parsed = 0;
  for (int i = 0; i < run.texts; ++i) {
    const std::string text = generator.next();
    bool result = false;
    const std::string problem = differential::checkFile(path.string(), text, &result);
    if (!problem.empty()) std::filesystem::remove(path);
    ASSERT_EQ(problem, "") << "seed " << run.seed << ", text " << i << ": "
                           << differential::printable(text, 4000);
    parsed += result ? 1 : 0;
  }
  std::filesystem::remove(path);
  expectBothResults(parsed, run.texts, "parse");
}

}  // namespace
}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv
