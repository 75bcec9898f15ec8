// --json as a reader takes it: every line valid JSON alone, names and values escaped.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/TolvXmlRun.h"

namespace {

using tolv::tools::test::RunResult;
using tolv::tools::test::runTool;

// Names and values that are not UTF-8 still give valid JSON: each invalid byte becomes
// U+FFFD, valid UTF-8 and control characters come back unchanged.
TEST(TolvXmlJsonTest, NonUtf8InputGivesJsonThatParsesBack) {
  const std::string input =
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
      "<r\xe9sum\xe9 caf\xe9=\"cr\xe8me\" ok=\"\xc3\xa9t\xc3\xa9\" cut=\"\xc3(\" tab=\"a&#9;b\">"
      "<child/></r\xe9sum\xe9>";
  const RunResult result = runTool({"--json", "-"}, input);
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  ASSERT_TRUE(nlohmann::json::accept(result.out)) << result.out;
  const nlohmann::json parsed = nlohmann::json::parse(result.out);
  const std::string replacement = "\xef\xbf\xbd";
  const nlohmann::json expected = {{"name", "r" + replacement + "sum" + replacement},
                                   {"attributes",
                                    {{"caf" + replacement, "cr" + replacement + "me"},
                                     {"cut", replacement + "("},
                                     {"ok", "\xc3\xa9t\xc3\xa9"},
                                     {"tab", "a\tb"}}},
                                   {"children",
                                    {{{"name", "child"},
                                      {"attributes", nlohmann::json::object()},
                                      {"children", nlohmann::json::array()}}}}};
  EXPECT_EQ(parsed, expected);
}

struct JsonCase {
  const char* name;
  std::string input;
  std::string line;
};

std::ostream& operator<<(std::ostream& os, const JsonCase& row) { return os << row.name; }

const std::string kReplacement = "\xef\xbf\xbd";  // U+FFFD

// Control characters in names, values and texts reach no terminal: C0, DEL and C1 as
// \u00XX (JSON's own \t and \n where it has them); bytes that are not UTF-8 as U+FFFD, a
// sequence cut short as one.
const JsonCase kJsonCases[] = {
    // XML allows no such reference, nor such a name: the status line says so first.
    {"C0InValueAndText", "<a v='x&#1;&#27;[2J&#9;'>t&#2;</a>",
     R"({"file":"-","loaded":true,"status":"NotWellFormed","description":"the character )"
     R"(reference &#1; names a character not allowed in XML","line":1,"column":8})"
     "\n"
     R"({"name":"a","attributes":{"v":"x\u0001\u001b[2J\t"},"text":"t\u0002","children":[]})"},
    {"DelAndC1InNames", "<n\xc2\x9bx\x7f k\xc2\x80='1'/>",
     R"({"file":"-","loaded":true,"status":"NotWellFormed","description":"the character )"
     R"(U+009B cannot stand in a name","line":1,"column":3})"
     "\n"
     R"({"name":"n\u009bx\u007f","attributes":{"k\u0080":"1"},"children":[]})"},
    {"DelAndC1InValueAndText", "<a v='\x7f\xc2\x9f'>\xc2\x85t\x7f</a>",
     R"({"name":"a","attributes":{"v":"\u007f\u009f"},"text":"\u0085t\u007f","children":[]})"},
    {"Latin1Bytes",
     "<?xml version='1.0' encoding='ISO-8859-1'?>"
     "<caf\xe9 k\xe9='\xe9t\xe9 \xe9\x9b'>cr\xe8me \x85</caf\xe9>",
     R"({"name":"caf)" + kReplacement + R"(","attributes":{"k)" + kReplacement + R"(":")" +
         kReplacement + "t" + kReplacement + " " + kReplacement + R"("},"text":"cr)" +
         kReplacement + "me " + kReplacement + R"(","children":[]})"},
    {"PrintableUtf8PassesUnchanged", "<a v='\xc2\xa0\xc3\xa9'>\xe2\x82\xac \\</a>",
     "{\"name\":\"a\",\"attributes\":{\"v\":\"\xc2\xa0\xc3\xa9\"},\"text\":\"\xe2\x82\xac "
     "\\\\\",\"children\":[]}"},
};

class TolvXmlJsonEscapeTest : public testing::TestWithParam<JsonCase> {};

TEST_P(TolvXmlJsonEscapeTest, PrintsOneValidJsonLine) {
  const JsonCase& row = GetParam();
  const RunResult result = runTool({"--json", "-"}, row.input);
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.out, row.line + "\n");
  std::istringstream lines(result.out);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_TRUE(nlohmann::json::accept(line)) << line;
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, TolvXmlJsonEscapeTest, testing::ValuesIn(kJsonCases),
                         [](const testing::TestParamInfo<JsonCase>& row) {
                           return std::string(row.param.name);
                         });

// Several documents give one JSON line each, naming its file, so that a reader can take
// them one by one.
TEST(TolvXmlJsonTest, OneLinePerDocument) {
  const RunResult result = runTool({"--json", "small.xml", "-"}, "<a x='1'>t</a>");
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  std::istringstream lines(result.out);
  std::vector<nlohmann::json> documents;
  for (std::string line; std::getline(lines, line);)
    documents.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(documents.size(), 2u);
  EXPECT_EQ(documents[0]["file"], "small.xml");
  EXPECT_EQ(documents[0]["node"]["name"], "library");
  EXPECT_EQ(documents[0]["node"]["attributes"]["name"], "Tolv & Co");
  EXPECT_EQ(documents[1], nlohmann::json::parse(R"({"file":"-","node":{"name":"a",
            "attributes":{"x":"1"},"text":"t","children":[]}})"));
}

// With --json a failure and a warning are lines of their own, the status by its name, the
// place where there is one; every line is JSON alone, in the order of the files.
TEST(TolvXmlJsonTest, FailuresAndWarningsAreLinesOfTheirOwn) {
  const RunResult result =
      runTool({"--json", "malformed.xml", "partly.xml", "missing.xml", "-"}, "<a/>");
  EXPECT_EQ(result.exitStatus, 1);
  std::istringstream lines(result.out);
  std::vector<nlohmann::json> records;
  for (std::string line; std::getline(lines, line);) {
    ASSERT_TRUE(nlohmann::json::accept(line)) << line;
    records.push_back(nlohmann::json::parse(line));
  }
  const std::vector<nlohmann::json> expected = {
      {{"file", "malformed.xml"},
       {"loaded", false},
       {"status", "Malformed"},
       {"description",
        "Error reading end tag: </a> does not match <b> (opened at line 2, column 3)"},
       {"line", 3},
       {"column", 1}},
      nlohmann::json::parse(R"({"file":"partly.xml","loaded":true,"status":"LoadedPartly",
          "description":"a second top-level element is not part of the tree","line":2,
          "column":1})"),
      nlohmann::json::parse(R"({"file":"partly.xml","node":{"name":"first","attributes":{},
          "children":[]}})"),
      nlohmann::json::parse(R"({"file":"missing.xml","loaded":false,"status":"NoSuchFile",
          "description":"no such file"})"),
      nlohmann::json::parse(R"({"file":"-","node":{"name":"a","attributes":{},
          "children":[]}})"),
  };
  EXPECT_EQ(records, expected);
  EXPECT_EQ(
      result.err,
      "malformed.xml: Error reading end tag: </a> does not match <b> (opened at line 2, column "
      "3) at line 3, column 1\n"
      "partly.xml: warning: a second top-level element is not part of the tree at line 2, "
      "column 1\nmissing.xml: no such file\n");
}

}  // namespace
