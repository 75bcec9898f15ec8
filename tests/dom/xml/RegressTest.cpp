// Replays every input in tests/data/regress/ (crashes and mismatches found on the way, each
// named after what it pins) through the differential check, as a text and as a file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "DifferentialCheck.h"

namespace tolv {
namespace data {
namespace dom {
namespace xml {
namespace {

std::vector<std::string> regressionFiles() {
  std::vector<std::string> files;
  for (const auto& entry :
       std::filesystem::directory_iterator(TOLV_DATA_TEST_DATA_DIR "/regress")) {
    if (entry.is_regular_file()) files.push_back(entry.path().filename().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string readAll(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// "ends-inside-utf8-sequence.xml" becomes "EndsInsideUtf8Sequence".
std::string testName(const testing::TestParamInfo<std::string>& info) {
  std::string name;
  bool upper = true;
  for (char c : info.param.substr(0, info.param.rfind('.'))) {
    if (std::isalnum(static_cast<unsigned char>(c)) == 0) {
      upper = true;
    } else {
      name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
      upper = false;
    }
  }
  return name;
}

class RegressTest : public testing::TestWithParam<std::string> {};

TEST_P(RegressTest, AgreesWithTinyXml) {
  const std::string data = readAll(TOLV_DATA_TEST_DATA_DIR "/regress/" + GetParam());
  ASSERT_FALSE(data.empty());
  EXPECT_EQ(differential::checkData(data), "");
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("tolv_data_regress_" + std::to_string(::getpid()));
  EXPECT_EQ(differential::checkFile(path.string(), data), "");
  std::filesystem::remove(path);
}

INSTANTIATE_TEST_SUITE_P(Found, RegressTest, testing::ValuesIn(regressionFiles()), testName);

// An empty or moved folder would instantiate no test above and pass.
TEST(RegressFolderTest, HoldsInputsToReplay) { EXPECT_FALSE(regressionFiles().empty()); }

}  // namespace
}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv
