// Runs the tolv-xml program as a user would and compares what it prints and its exit status.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct RunResult {
  int exitStatus = -1;
  std::string out;
  std::string err;
};

std::string readWhole(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::string scratchFile(const std::string& name, const std::string& content) {
  std::string path =
      testing::TempDir() + "tolv-xml-test-" + std::to_string(::getpid()) + "-" + name;
  std::ofstream(path, std::ios::binary) << content;
  return path;
}

void redirect(const std::string& path, int flags, int fd) {
  const int opened = ::open(path.c_str(), flags, 0600);
  if (opened < 0 || ::dup2(opened, fd) < 0) ::_exit(127);
  ::close(opened);
}

// Runs the tool in the test data folder, so that the file names it prints are short and fixed.
RunResult runTool(const std::vector<std::string>& arguments, const std::string& input = "") {
  const std::string in = scratchFile("in", input);
  const std::string out = scratchFile("out", "");
  const std::string err = scratchFile("err", "");
  std::vector<char*> argv{const_cast<char*>(TOLV_DATA_TOOL_PATH)};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    if (::chdir(TOLV_DATA_TOOL_DATA_DIR) != 0) ::_exit(127);
    redirect(in, O_RDONLY, STDIN_FILENO);
    redirect(out, O_WRONLY | O_TRUNC, STDOUT_FILENO);
    redirect(err, O_WRONLY | O_TRUNC, STDERR_FILENO);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  RunResult result;
  if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)) {
    result.exitStatus = WEXITSTATUS(status);
  }
  result.out = readWhole(out);
  result.err = readWhole(err);
  for (const std::string& path : {in, out, err}) std::remove(path.c_str());
  return result;
}

std::string nested(int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += "<n>";
  for (int i = 0; i < depth; ++i) text += "</n>";
  return text;
}

std::string manyAttributes(int count) {
  std::string text = "<a";
  for (int i = 0; i < count; ++i) text += " x" + std::to_string(i) + "='1'";
  return text + "/>";
}

struct Invocation {
  const char* name;
  std::vector<std::string> arguments;
  std::string input;
  int exitStatus;
  std::string out;
  std::string err;
  // Where the output holds timings or long help texts, only its start is compared.
  bool startsOnly = false;
};

std::ostream& operator<<(std::ostream& os, const Invocation& invocation) {
  return os << invocation.name;
}

const char kSmallTree[] =
    "library name=\"Tolv &amp; Co\" open=\"yes\"\n"
    "  book id=\"b1\"\n"
    "    title\n"
    "  shelf\n";

const char kUsageStart[] = "usage: tolv-xml ";

const Invocation kInvocations[] = {
    {"TreeOfFile", {"small.xml"}, "", 0, kSmallTree, ""},
    {"TreeOfStandardInput", {"-"}, "<a y='2' x='1'><b/></a>", 0, "a x=\"1\" y=\"2\"\n  b\n", ""},
    {"TreeEscapesValues",
     {"-"},
     "<a t='x&#9;y&lt;&amp;&quot;&#1;'/>",
     0,
     "a t=\"x&#x9;y&lt;&amp;&quot;&#x1;\"\n",
     ""},
    {"MissingFile", {"missing.xml"}, "", 1, "", "missing.xml: no such file\n"},
    {"DirectoryIsNoDocument", {"check"}, "", 1, "", "check: not a regular file\n"},
    {"MalformedFileWithLineAndColumn",
     {"malformed.xml"},
     "",
     1,
     "",
     "malformed.xml: Error reading end tag at line 3, column 1\n"},
    {"MalformedInputWithLineAndColumn",
     {"-"},
     "<a>\n\t<b x=\"1\" y>\n</a>",
     1,
     "",
     "-: Error reading Attributes at line 2, column 12\n"},
    {"CommentOnlyHasNoRoot",
     {"-"},
     "<?xml version=\"1.0\"?><!-- none -->",
     1,
     "",
     "-: no root element\n"},
    {"EmptyInputHasNoRoot", {"-"}, "", 1, "", "-: no root element\n"},
    {"TooDeep", {"-"}, nested(513), 1, "", "-: nested deeper than 512 levels\n"},
    {"TooManyAttributes",
     {"-"},
     manyAttributes(1025),
     1,
     "",
     "-: more than 1024 attributes on one element\n"},
    {"UnendedDoctypeSubset",
     {"-"},
     "<!DOCTYPE a [ <!ENTITY x 'y'",
     1,
     "",
     "-: the DOCTYPE's internal subset, or a literal in it, never ends\n"},
    {"FailureDoesNotStopLaterFiles",
     {"missing.xml", "small.xml"},
     "",
     1,
     kSmallTree,
     "missing.xml: no such file\n"},
    {"GetNode", {"--get", "library/book", "small.xml"}, "", 0, "book id=\"b1\"\n  title\n", ""},
    {"GetNodeAsJson",
     {"--json", "--get=library/book/title", "small.xml"},
     "",
     0,
     "{\"name\":\"title\",\"attributes\":{},\"children\":[]}\n",
     ""},
    {"GetAttributePrintsRawValue",
     {"--get", "library@name", "small.xml"},
     "",
     0,
     "Tolv & Co\n",
     ""},
    {"GetMissingNode",
     {"--get", "library/book/year", "small.xml"},
     "",
     3,
     "",
     "small.xml: library/book/year not found\n"},
    {"GetOtherRoot", {"--get", "book", "small.xml"}, "", 3, "", "small.xml: book not found\n"},
    {"GetMissingAttribute",
     {"--get", "library/book@lang", "small.xml"},
     "",
     3,
     "",
     "small.xml: library/book@lang not found\n"},
    {"LoadFailureOutranksMissingPath",
     {"--get", "library/none", "missing.xml", "small.xml"},
     "",
     1,
     "",
     "missing.xml: no such file\nsmall.xml: library/none not found\n"},
    {"EventsAsTheyFire",
     {"--events", "small.xml"},
     "",
     0,
     "node library\nattribute name\nattribute open\nnode book\nattribute id\nnode title\n"
     "node shelf\n",
     ""},
    {"CheckWalksDirectoryForXmlFiles",
     {"--check", "check"},
     "",
     1,
     "2 documents, 1 failed\n",
     "check/sub/bad.xml: Error reading end tag at line 3, column 1\n"},
    {"CheckAllLoaded", {"--check", "small.xml", "-"}, "<a/>", 0, "2 documents, 0 failed\n", ""},
    {"StatsOnStandardError",
     {"--stats", "small.xml"},
     "",
     0,
     kSmallTree,
     "small.xml: 4 elements, 3 attributes, depth 3, 169 bytes, ",
     true},
    {"Help", {"--help"}, "", 0, kUsageStart, "", true},
    {"Version",
     {"--version"},
     "",
     0,
     "tolv-xml " TOLV_DATA_TOOL_VERSION "\ntolv.data.dom.xml.tinyxml " TOLV_DATA_TOOL_VERSION "\n",
     ""},
    {"NoFile", {}, "", 2, "", "tolv-xml: no FILE given\nusage: tolv-xml ", true},
    {"UnknownOption",
     {"--tree", "small.xml"},
     "",
     2,
     "",
     "tolv-xml: unknown option --tree\nusage: tolv-xml ",
     true},
    {"GetWithoutPath", {"small.xml", "--get"}, "", 2, "", "tolv-xml: --get needs a PATH\n", true},
    {"ModesExcludeEachOther",
     {"--json", "--check", "small.xml"},
     "",
     2,
     "",
     "tolv-xml: --json, --events and --check exclude each other\n",
     true},
    {"DashDashEndsOptions", {"--", "--json"}, "", 1, "", "--json: no such file\n"},
};

class TolvXmlTest : public testing::TestWithParam<Invocation> {};

TEST_P(TolvXmlTest, PrintsAndExitsAsExpected) {
  const Invocation& invocation = GetParam();
  const RunResult result = runTool(invocation.arguments, invocation.input);
  EXPECT_EQ(result.exitStatus, invocation.exitStatus);
  if (invocation.startsOnly) {
    EXPECT_EQ(result.out.substr(0, invocation.out.size()), invocation.out);
    EXPECT_EQ(result.err.substr(0, invocation.err.size()), invocation.err);
    EXPECT_EQ(result.out.empty(), invocation.out.empty());
    EXPECT_EQ(result.err.empty(), invocation.err.empty());
  } else {
    EXPECT_EQ(result.out, invocation.out);
    EXPECT_EQ(result.err, invocation.err);
  }
}

INSTANTIATE_TEST_SUITE_P(Invocations, TolvXmlTest, testing::ValuesIn(kInvocations),
                         [](const testing::TestParamInfo<Invocation>& row) {
                           return std::string(row.param.name);
                         });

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

// Several documents give one JSON line each, so that a reader can take them one by one.
TEST(TolvXmlJsonTest, OneLinePerDocument) {
  const RunResult result = runTool({"--json", "small.xml", "-"}, "<a x='1'/>");
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  std::istringstream lines(result.out);
  std::vector<nlohmann::json> documents;
  for (std::string line; std::getline(lines, line);)
    documents.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(documents.size(), 2u);
  EXPECT_EQ(documents[0]["name"], "library");
  EXPECT_EQ(documents[0]["attributes"]["name"], "Tolv & Co");
  EXPECT_EQ(documents[1],
            nlohmann::json::parse(R"({"name":"a","attributes":{"x":"1"},"children":[]})"));
}

}  // namespace
