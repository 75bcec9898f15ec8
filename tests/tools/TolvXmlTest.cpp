// Runs the tolv-xml program as a user would and compares what it prints and its exit status.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "TestHelpers.h"
#include "tools/TolvXmlRun.h"

namespace {

using tolv::data::dom::test::nested;
using tolv::data::dom::test::repeat;
using tolv::data::dom::test::withAttributes;
using tolv::tools::test::canDropPrivileges;
using tolv::tools::test::nobodyMayEnter;
using tolv::tools::test::RunResult;
using tolv::tools::test::runTool;
using tolv::tools::test::scratchPath;
using tolv::tools::test::Setting;
using tolv::tools::test::terminalAvailable;

// Each row of a table describes one run of the tool: arguments, standard input, the setting it
// runs in, and the status and texts expected back. The single parameterised test takes a row,
// skips it where the machine cannot provide its setting, puts the scratch folder's path in for the
// placeholder, runs the tool and compares the three results. The folder tree that some rows walk
// is made once before the first row and removed after the last, while the large document is
// written by the rows that load it. A new case is therefore normally just a new row.
struct Invocation {
  // Becomes the last part of the test's name through the generator at the end of the file, so
  // gtest requires it to be unique in the table and free of spaces and punctuation.
  const char* name;
  // Holds what follows the program name. A relative file name is looked up in the tool's test data
  // folder, where the run takes place; a scratch file is written with the placeholder and gets its
  // real path just before the run.
  std::vector<std::string> arguments;
  // A std::string and not a C string, because some inputs hold NUL bytes. Such rows must give the
  // length themselves: std::string("<a/>\0b", 6) keeps all six bytes, where the constructor
  // without a length would stop after the four of "<a/>".
  std::string input;
  // In the rows, 0 is success, 1 a failed input or output that could not be written, 2 a refused
  // command line and 3 a --get path not found in an input. Where 1 and 3 both apply, 1 wins, as
  // LoadFailureOutranksMissingPath shows. A tool ended by a signal gives 128 plus the signal's
  // number.
  int exitStatus;
  // Empty means that nothing may be printed, also in a row that compares only starts.
  std::string out;
  // Left empty in the rows whose standard error is /dev/full: the message is lost there, and the
  // exit status is what tells of it.
  std::string err;
  // Where the output holds timings or long help texts, only its start is compared.
  bool startsOnly = false;
  // Stands last with a default, so that ordinary rows leave it out. Initialisation goes by
  // position, so a row that names a setting has to spell out startsOnly before it, even where that
  // is false.
  Setting setting = Setting::kPlain;
};

// gtest finds this by the type's namespace and uses it to show the parameter of a failed test.
// Without it the row would be shown as a dump of the struct's bytes.
std::ostream& operator<<(std::ostream& os, const Invocation& invocation) {
  return os << invocation.name;
}

// The tree of small.xml: two spaces of indent for each level, attributes after the element's name,
// text in quotes. The ampersand stays escaped here, whereas --get prints the same attribute raw as
// "Tolv & Co". The counts of the --stats row can be checked against it: 4 elements, 3 attributes,
// depth 3.
const char kSmallTree[] =
    "library name=\"Tolv &amp; Co\" open=\"yes\"\n"
    "  book id=\"b1\"\n"
    "    title \"Aniara\"\n"
    "  shelf\n";

// The help rows set startsOnly, so the wording after this start can change without touching them.
const char kUsageStart[] = "usage: tolv-xml ";

// The check folder, walked depth first with each folder's entries in byte-wise name order.
const char kCheckFailure[] =
    "check/sub/bad.xml: Error reading end tag: </bad> does not match <unclosed> (opened at line "
    "2, column 3) at line 3, column 1\n";

// Arguments and outputs name files of the scratch folder that the suite sets up as @S@.
const char kScratch[] = "@S@";

// Columns in messages are counted from 1, and a tab counts as one: in
// MalformedInputWithLineAndColumn the second line is a tab, then <b x="1" y>, which puts the >
// after the bare y at column 12. The rows that check the same folder twice expect 3 + 3 documents
// and 1 + 1 failures, with the messages in the same order on one thread as on nine; this holds the
// tool to reporting in the order of its inputs, whichever worker finishes first.
const Invocation kInvocations[] = {
    {"TreeOfFile", {"small.xml"}, "", 0, kSmallTree, ""},
    {"TreeOfStandardInput", {"-"}, "<a y='2' x='1'><b/></a>", 0, "a x=\"1\" y=\"2\"\n  b\n", ""},
    {"TreeEscapesValues",
     {"-"},
     "<a t='x&#9;y&lt;&amp;&quot;&#1;'/>",
     0,
     "a t=\"x&#x9;y&lt;&amp;&quot;&#x1;\"\n",
     "-: warning: not well-formed XML: the character reference &#1; names a character not "
     "allowed in XML at line 1, column 28\n"},
    // ESC, a C1 control (CSI, U+009B) and a byte that is not UTF-8 reach no terminal.
    {"TreeEscapesControlsAndBytesThatAreNotUtf8",
     {"-"},
     "<a\xc2\x9b t='\x1b[2J\xff'>\xc2\x85"
     "caf\xc3\xa9</a\xc2\x9b>",
     0,
     "a&#x9B; t=\"&#x1B;[2J&#xFF;\" \"&#x85;caf\xc3\xa9\"\n",
     "-: warning: not well-formed XML: the character U+009B cannot stand in a name at line 1, "
     "column 3\n"},
    {"TreeCutsLongTextWithoutSplittingCharacters",
     {"-"},
     "<a>" + repeat("\xc3\xa9", 61) + "</a>",
     0,
     "a \"" + repeat("\xc3\xa9", 60) + "\"...\n",
     ""},
    {"TreeKeepsTextOfSixtyCharacters",
     {"-"},
     "<a>" + repeat("x", 60) + "</a>",
     0,
     "a \"" + repeat("x", 60) + "\"\n",
     ""},
    {"FullPrintsWholeText",
     {"--full", "-"},
     "<a>" + repeat("x", 61) + "</a>",
     0,
     "a \"" + repeat("x", 61) + "\"\n",
     ""},
    {"MissingFile", {"missing.xml"}, "", 1, "", "missing.xml: no such file\n"},
    {"DirectoryIsNoDocument", {"check"}, "", 1, "", "check: not a regular file\n"},
    // A file under /proc claims a size of 0 and is read as its text.
    {"FileOfUnknownSize",
     {"/proc/self/status"},
     "",
     1,
     "",
     "/proc/self/status: no root element: the text holds no markup at line 1, column 1\n"},
    {"MalformedFileWithLineAndColumn",
     {"malformed.xml"},
     "",
     1,
     "",
     "malformed.xml: Error reading end tag: </a> does not match <b> (opened at line 2, column 3) "
     "at line 3, column 1\n"},
    {"MalformedInputWithLineAndColumn",
     {"-"},
     "<a>\n\t<b x=\"1\" y>\n</a>",
     1,
     "",
     "-: Error reading Attributes: attribute y has no value at line 2, column 12\n"},
    {"CommentOnlyHasNoRoot",
     {"-"},
     "<?xml version=\"1.0\"?><!-- none -->",
     1,
     "",
     "-: no root element\n"},
    {"EmptyInput", {"-"}, "", 1, "", "-: empty\n"},
    {"WhiteSpaceOnlyInput", {"-"}, " \n\t", 1, "", "-: nothing but white space\n"},
    {"Utf16Input", {"-"}, std::string("\xff\xfe<\0a\0/\0>\0", 10), 0, "a\n", ""},
    {"BrokenUtf16Input",
     {"-"},
     std::string("<\0a\0>\0\0\xD8<\0/\0a\0>\0", 16),
     1,
     "",
     "-: not valid UTF-16LE: a lone surrogate, U+D800 at line 1, column 4\n"},
    {"TooDeep",
     {"-"},
     nested(513),
     1,
     "",
     "-: nested deeper than 512 levels at line 1, column 1537\n"},
    {"TooManyAttributes",
     {"-"},
     withAttributes(1025),
     1,
     "",
     "-: more than 1024 attributes on one element at line 1, column 1\n"},
    {"UnendedDoctypeSubset",
     {"-"},
     "<!DOCTYPE a [ <!ENTITY x 'y'",
     1,
     "",
     "-: the DOCTYPE's internal subset, or a literal in it, never ends at line 1, column 1\n"},
    {"PartlyLoadedWarns",
     {"partly.xml"},
     "",
     0,
     "first\n",
     "partly.xml: warning: a second top-level element is not part of the tree at line 2, column "
     "1\n"},
    {"JsonFailureIsALineOfItsOwn",
     {"--json", "-"},
     "<a>",
     1,
     "{\"file\":\"-\",\"loaded\":false,\"status\":\"Malformed\",\"description\":\"Error reading "
     "Element value at the end of the text: <a> (opened at line 1, column 1) is not "
     "closed\",\"line\":1,\"column\":4}\n",
     "-: Error reading Element value at the end of the text: <a> (opened at line 1, column 1) is "
     "not closed at line 1, column 4\n"},
    {"JsonStrictFailsPartlyLoaded",
     {"--json", "--strict", "partly.xml"},
     "",
     1,
     "{\"file\":\"partly.xml\",\"loaded\":false,\"status\":\"LoadedPartly\",\"description\":\"a "
     "second top-level element is not part of the tree\",\"line\":2,\"column\":1}\n",
     "partly.xml: a second top-level element is not part of the tree at line 2, column 1\n"},
    // Content TinyXML cannot read is named in every mode; the tree stays what it was.
    {"UnreadableElementWarns",
     {"-"},
     "<a>\n <:b/><c/>\n</a>",
     0,
     "a\n  c\n",
     "-: warning: an element TinyXML cannot read is not part of the tree: <:b/> at line 2, column "
     "2\n"},
    {"UnreadableElementWarnsInJson",
     {"--json", "-"},
     "<a><!x></a>",
     0,
     "{\"file\":\"-\",\"loaded\":true,\"status\":\"LoadedPartly\",\"description\":\"markup "
     "TinyXML cannot read is not part of the tree: <!x>\",\"line\":1,\"column\":4}\n"
     "{\"name\":\"a\",\"attributes\":{},\"children\":[]}\n",
     "-: warning: markup TinyXML cannot read is not part of the tree: <!x> at line 1, column 4\n"},
    {"UnreadableElementWarnsInEvents",
     {"--events", "-"},
     "<a><:b/></a>",
     0,
     "node a\n",
     "-: warning: an element TinyXML cannot read is not part of the tree: <:b/> at line 1, column "
     "4\n"},
    {"UnreadableElementWarnsWithGet",
     {"--get", "a/c", "-"},
     "<a><1b/><c/></a>",
     0,
     "c\n",
     "-: warning: an element TinyXML cannot read is not part of the tree: <1b/> at line 1, column "
     "4\n"},
    {"EndTagAfterTheRootWarns",
     {"-"},
     "<a/>\n</b>",
     0,
     "a\n",
     "-: warning: an end tag after the root element is not part of the tree: </b> at line 2, "
     "column "
     "1\n"},
    {"StrictFailsUnreadableElement",
     {"--strict", "-"},
     "<a><:b/></a>",
     1,
     "",
     "-: an element TinyXML cannot read is not part of the tree: <:b/> at line 1, column 4\n"},
    {"OnlyElementUnreadableHasNoRoot",
     {"-"},
     "<:a/>",
     1,
     "",
     "-: no root element: TinyXML cannot read the element <:a/> at line 1, column 1\n"},
    {"StrictFailsPartlyLoaded",
     {"--strict", "partly.xml"},
     "",
     1,
     "",
     "partly.xml: a second top-level element is not part of the tree at line 2, column 1\n"},
    {"SeveralFilesNameEachLine",
     {"missing.xml", "small.xml", "-"},
     "<a/>",
     1,
     "small.xml:library name=\"Tolv &amp; Co\" open=\"yes\"\nsmall.xml:  book id=\"b1\"\n"
     "small.xml:    title \"Aniara\"\nsmall.xml:  shelf\n-:a\n",
     "missing.xml: no such file\n"},
    {"GetNode",
     {"--get", "library/book", "small.xml"},
     "",
     0,
     "book id=\"b1\"\n  title \"Aniara\"\n",
     ""},
    {"GetNodeAsJson",
     {"--json", "--get=/library/book/title", "small.xml"},
     "",
     0,
     "{\"name\":\"title\",\"attributes\":{},\"text\":\"Aniara\",\"children\":[]}\n",
     ""},
    {"GetEveryMatchInDocumentOrder",
     {"--get", "fontconfig/dir", "fonts.xml"},
     "",
     0,
     "dir \"/usr/share/fonts\"\ndir prefix=\"xdg\" \"fonts\"\ndir \"~/.fonts\"\n",
     ""},
    {"GetFollowsEveryChildOfEachStep",
     {"--get", "a/b/c@n", "-"},
     "<a><b><c n='1'/><c/></b><x/><b><c n='2'/></b></a>",
     0,
     "1\n2\n",
     ""},
    {"GetTextOfEveryMatch",
     {"--get", "fontconfig/dir/text()", "fonts.xml"},
     "",
     0,
     "/usr/share/fonts\nfonts\n~/.fonts\n",
     ""},
    // One line per element, its condensed text (see XmlNode::getText()), where XPath gives
    // "z  " and "tail" as text nodes of their own; an element without text gives no line.
    {"GetTextOfMixedContent",
     {"--get", "a/b/text()", "-"},
     "<a><b>z  <c/>tail</b><b/><b>x</b></a>",
     0,
     "ztail\nx\n",
     ""},
    {"GetTextAsJson",
     {"--json", "--get", "fontconfig/include/text()", "fonts.xml", "-"},
     "<fontconfig><include>a\"b</include></fontconfig>",
     0,
     "{\"file\":\"fonts.xml\",\"value\":\"conf.d\"}\n{\"file\":\"-\",\"value\":\"a\\\"b\"}\n",
     ""},
    {"GetFromSeveralFilesNamesEachLine",
     {"--get", "fontconfig/dir@prefix", "fonts.xml", "small.xml"},
     "",
     3,
     "fonts.xml:xdg\n",
     "small.xml: fontconfig/dir@prefix not found\n"},
    {"GetAttributePrintsRawValue",
     {"--get", "library@name", "small.xml"},
     "",
     0,
     "Tolv & Co\n",
     ""},
    {"GetTextPrintsRawValueToNoTerminal",
     {"--get", "a/text()", "-"},
     "<a>\x1b]0;title\x07 and \\</a>",
     0,
     "\x1b]0;title\x07 and \\\n",
     "-: warning: not well-formed XML: the character U+001B is not allowed in XML at line 1, "
     "column 4\n"},
    {"GetTextEscapesValueForTerminal",
     {"--get", "a/text()", "-"},
     "<a>\x1b]0;title\x07 and \\</a>",
     0,
     "\\x1B]0;title\\x07 and \\\\\n",
     "-: warning: not well-formed XML: the character U+001B is not allowed in XML at line 1, "
     "column 4\n",
     false,
     Setting::kOutputTerminal},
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
    {"EventsOfSeveralFiles",
     {"--events", "-", "small.xml"},
     "<a\xc2\x9b x='1'/>",
     0,
     "-:node a&#x9B;\n-:attribute x\nsmall.xml:node library\nsmall.xml:attribute name\n"
     "small.xml:attribute open\nsmall.xml:node book\nsmall.xml:attribute id\n"
     "small.xml:node title\nsmall.xml:node shelf\n",
     "-: warning: not well-formed XML: the character U+009B cannot stand in a name at line 1, "
     "column 3\n"},
    {"CheckWalksDirectoryForXmlFilesInAnyCase",
     {"--check", "check"},
     "",
     1,
     "3 documents, 1 failed\n",
     kCheckFailure},
    {"CheckOnOneThreadPrintsTheSame",
     {"--check", "-j", "1", "check", "check"},
     "",
     1,
     "6 documents, 2 failed\n",
     std::string(kCheckFailure) + kCheckFailure},
    {"CheckOnManyThreadsPrintsTheSame",
     {"--check", "-j9", "check", "check"},
     "",
     1,
     "6 documents, 2 failed\n",
     std::string(kCheckFailure) + kCheckFailure},
    {"CheckAllLoaded", {"--check", "small.xml", "-"}, "<a/>", 0, "2 documents, 0 failed\n", ""},
    {"CheckWarnsOfPartlyLoaded",
     {"--check", "partly.xml", "small.xml"},
     "",
     0,
     "2 documents, 0 failed, 1 with warnings\n",
     "partly.xml: warning: a second top-level element is not part of the tree at line 2, column "
     "1\n"},
    {"CheckCountsEveryPartialLoad",
     {"--check", "-", "partly.xml"},
     "<a><:b/></a><!-- never ends",
     0,
     "2 documents, 0 failed, 2 with warnings\n",
     "-: warning: an element TinyXML cannot read is not part of the tree: <:b/> at line 1, column "
     "4\npartly.xml: warning: a second top-level element is not part of the tree at line 2, "
     "column 1\n"},
    {"CheckStrictFailsPartlyLoaded",
     {"--check", "--strict", "partly.xml"},
     "",
     1,
     "1 document, 1 failed\n",
     "partly.xml: a second top-level element is not part of the tree at line 2, column 1\n"},
    {"CheckReportsUnreadableDirectory",
     {"--check", "@S@/walk"},
     "",
     1,
     "2 documents, 1 failed, 1 directory could not be read\n",
     "@S@/walk/esc\\x1B[31m\\xFF.xml: Error reading Element value at the end of the text: <a> "
     "(opened at line 1, column 1) is not closed at line 1, column 4\n@S@/walk/locked: directory "
     "cannot be read: Permission denied\n",
     false,
     Setting::kUnprivileged},
    {"FileNamesAreEscaped",
     {"@S@/walk/esc\x1b[31m\xff.xml", "small.xml"},
     "",
     1,
     "small.xml:library",
     "@S@/walk/esc\\x1B[31m\\xFF.xml: Error reading Element value at the end of the text: <a> "
     "(opened at line 1, column 1) is not closed at line 1, column 4\n",
     true},
    {"OutOfMemoryOnOneFileOnly",
     {"@S@/big.xml", "small.xml"},
     "",
     1,
     "small.xml:library",
     "@S@/big.xml: out of memory\n",
     true,
     Setting::kLittleMemory},
    // Standard input ends where its text does, endless as it may be: an 8-bit text at its
    // first NUL byte, a wide one at its first NUL character.
    {"EndlessInputOfNulBytesIsEmpty", {"-"}, "", 1, "", "-: empty\n", false, Setting::kSparseInput},
    {"EndlessInputAfterAText",
     {"--stats", "-"},
     std::string("<a/>\0b", 6),
     0,
     "a\n",
     "-: 1 elements, 0 attributes, depth 1, 5 bytes, ",
     true,
     Setting::kSparseInput},
    {"EndlessInputAfterAWideText",
     {"-"},
     std::string("\xFF\xFE<\0a\0/\0>\0", 10),
     0,
     "a\n",
     "",
     false,
     Setting::kSparseInput},
    // Random bytes hardly ever hold four NUL bytes in a row, which end every encoding.
    {"EndlessRandomInputAfterAText",
     {"-"},
     std::string("<a/>\0", 5),
     0,
     "a\n",
     "",
     false,
     Setting::kRandomInput},
    {"EndlessRandomInputAfterAUtf16Text",
     {"-"},
     std::string("\xFE\xFF\0<\0a\0/\0>\0\0", 12),
     0,
     "a\n",
     "",
     false,
     Setting::kRandomInput},
    // An 8-bit reading ends at once, a UTF-16 one at the first NUL character: the stream
    // cannot tell them apart by its parity, and need not.
    {"EndlessInputAfterAUtf16Start",
     {"-"},
     std::string("<\0ab", 4),
     1,
     "",
     "-: Failed to read Element name: the text ends inside the start tag of <\xE6\x89\xA1> at "
     "line 1, column 2\n",
     false,
     Setting::kSparseInput},
    // A mark-less UTF-16 text whose second character has both bytes set is UTF-16 where it
    // is of whole units up to its first NUL character, whatever follows, odd length or not.
    {"OddLengthAfterTheEndOfAUtf16Text",
     {"-"},
     std::string("<\0\x2DN/\0>\0\0\0\0\0x", 13),
     0,
     "\xE4\xB8\xAD\n",
     ""},
    {"CheckOutOfMemoryOnOneFileOnly",
     {"--check", "@S@/big.xml", "small.xml"},
     "",
     1,
     "2 documents, 1 failed\n",
     "@S@/big.xml: out of memory\n",
     false,
     Setting::kLittleMemory},
    {"ClosedStandardInput",
     {"-", "small.xml"},
     "",
     1,
     "small.xml:library",
     "-: standard input is closed\n",
     true,
     Setting::kStandardInputClosed},
    {"DirectoryAsStandardInput",
     {"--check", "-", "small.xml"},
     "",
     1,
     "2 documents, 1 failed\n",
     "-: standard input is a directory\n",
     false,
     Setting::kStandardInputDirectory},
    {"FullOutputIsAnError",
     {"small.xml"},
     "",
     1,
     "",
     "tolv-xml: cannot write to standard output: No space left on device\n",
     false,
     Setting::kOutputFull},
    // A diagnostic that cannot be written fails the run, in every mode, whatever the
    // documents gave; a run with nothing to say on standard error keeps its status.
    {"LostFailureFails", {"missing.xml"}, "", 1, "", "", false, Setting::kErrorsFull},
    {"LostWarningFails", {"partly.xml"}, "", 1, "first\n", "", false, Setting::kErrorsFull},
    {"LostWarningOfEventsFails",
     {"--events", "partly.xml"},
     "",
     1,
     "node first\n",
     "",
     false,
     Setting::kErrorsFull},
    {"LostWarningOfJsonFails",
     {"--json", "partly.xml"},
     "",
     1,
     "{\"file\":\"partly.xml\",\"loaded\":true,\"status\":\"LoadedPartly\",\"description\":\"a "
     "second top-level element is not part of the tree\",\"line\":2,\"column\":1}\n"
     "{\"name\":\"first\",\"attributes\":{},\"children\":[]}\n",
     "",
     false,
     Setting::kErrorsFull},
    {"LostStatsFail", {"--stats", "small.xml"}, "", 1, kSmallTree, "", false, Setting::kErrorsFull},
    {"CheckWithLostFailureFails",
     {"--check", "malformed.xml", "small.xml"},
     "",
     1,
     "2 documents, 1 failed\n",
     "",
     false,
     Setting::kErrorsFull},
    {"CheckWithOnlyLostWarningsFails",
     {"--check", "partly.xml", "small.xml"},
     "",
     1,
     "2 documents, 0 failed, 1 with warnings\n",
     "",
     false,
     Setting::kErrorsFull},
    {"GetWithLostNotFoundFails",
     {"--get", "library/none", "small.xml"},
     "",
     1,
     "",
     "",
     false,
     Setting::kErrorsFull},
    {"NothingToSayOnFullErrorsSucceeds",
     {"--get", "library@name", "small.xml"},
     "",
     0,
     "Tolv & Co\n",
     "",
     false,
     Setting::kErrorsFull},
    {"BrokenPipeIsAnErrorWhenSigpipeIsIgnored",
     {"small.xml"},
     "",
     1,
     "",
     "tolv-xml: cannot write to standard output: Broken pipe\n",
     false,
     Setting::kBrokenPipeIgnored},
    {"BrokenPipeEndsQuietly",
     {"small.xml"},
     "",
     128 + SIGPIPE,
     "",
     "",
     false,
     Setting::kBrokenPipe},
    {"StatsOnStandardError",
     {"--stats", "small.xml"},
     "",
     0,
     kSmallTree,
     "small.xml: 4 elements, 3 attributes, depth 3, 169 bytes, ",
     true},
    {"Help", {"--help"}, "", 0, kUsageStart, "", true},
    {"ShortHelp", {"-h"}, "", 0, kUsageStart, "", true},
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
    {"JobsNeedACount",
     {"--check", "-j", "0", "small.xml"},
     "",
     2,
     "",
     "tolv-xml: -j needs a number of threads from 1 to 4096\n",
     true},
    {"JobsWithLeadingSpace",
     {"--check", "-j 4", "small.xml"},
     "",
     2,
     "",
     "tolv-xml: -j needs a number of threads from 1 to 4096\n",
     true},
    {"JobsWithASign",
     {"--check", "-j+4", "small.xml"},
     "",
     2,
     "",
     "tolv-xml: -j needs a number of threads from 1 to 4096\n",
     true},
    {"JobsWithTrailingSpace",
     {"--check", "--jobs=4 ", "small.xml"},
     "",
     2,
     "",
     "tolv-xml: -j needs a number of threads from 1 to 4096\n",
     true},
    {"JobsOnlyWithCheck",
     {"-j", "2", "small.xml"},
     "",
     2,
     "",
     "tolv-xml: -j works with --check only\n",
     true},
    // An option of one value given twice, in either spelling, is refused, not overridden.
    {"GetGivenTwice",
     {"--get", "library", "--get=library/book", "small.xml"},
     "",
     2,
     "",
     "tolv-xml: --get is given more than once\n",
     true},
    {"JobsGivenTwice",
     {"--check", "-j", "2", "--jobs=3", "small.xml"},
     "",
     2,
     "",
     "tolv-xml: -j is given more than once\n",
     true},
    {"FullOnlyWithTheTree",
     {"--check", "--full", "small.xml"},
     "",
     2,
     "",
     "tolv-xml: --full works with the tree only\n",
     true},
    {"ModesExcludeEachOther",
     {"--json", "--check", "small.xml"},
     "",
     2,
     "",
     "tolv-xml: --json, --events and --check exclude each other\n",
     true},
    {"DashDashEndsOptions", {"--", "--json"}, "", 1, "", "--json: no such file\n"},
};

// Works on its own copy of the text, so the shared row stays as it is. With "@S@" and "/tmp/x",
// the text "@S@/walk" becomes "/tmp/x/walk"; a text without the placeholder comes back unchanged.
// `from` must not be empty: an empty string is found at every position, and the loop would not
// end.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
    text.replace(at, from.size(), to);
    // Goes on behind the inserted text, so a replacement that itself holds `from` is not replaced
    // again.
    at += to.size();
  }
  return text;
}

// Decided when this file is compiled: GCC defines a macro, Clang answers through __has_feature.
// The inner #if is separate because a preprocessor without __has_feature could not parse the call,
// even behind a defined() test in the same condition. The answer is about the test's own build,
// and stands for the tool's as long as both are built with the same flags.
bool underAddressSanitizer() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#endif
#endif
  return false;
}

// The suite's scratch folder, one per test process.
const std::string& scratchFolder() {
  // Built on the first call and kept, so the set-up, the rows and the clean-up all name the same
  // folder, and the returned reference stays valid between them.
  static const std::string folder = scratchPath("folder");
  return folder;
}

// The state shared by the rows is on disk, not in members: gtest makes a new fixture object for
// each row, but calls the two static suite functions once around them all. The rows read the walk
// folder without changing it, so their order does not matter.
class TolvXmlTest : public testing::TestWithParam<Invocation> {
 protected:
  // A folder with a subfolder no one may read, a link to itself and a broken document whose
  // name holds ESC and a byte that is not UTF-8; beside it a document too large for 300 MB of
  // address space.
  static void SetUpTestSuite() {
    // In byte order the entries are the broken document, locked, loop and ok.xml.
    // CheckReportsUnreadableDirectory rests on this: the broken document's message comes before
    // that of locked, and the summary counts 2 documents, 1 failed and 1 unreadable directory,
    // with nothing for the link.
    const std::string walk = scratchFolder() + "/walk";
    // mkdir makes one level at a time, so each parent has to stand before its child.
    for (const std::string& folder : {scratchFolder(), walk, walk + "/locked"}) {
      ::mkdir(folder.c_str(), 0755);
    }
    // Has to be written before the mode is set to 0, since afterwards an ordinary user could not
    // create it. It also shows up a walk that gets into the folder after all: the summary would
    // then count 3 documents instead of 2.
    std::ofstream(walk + "/locked/inside.xml") << "<a/>";
    ::chmod((walk + "/locked").c_str(), 0);
    // A hex escape takes in as many hex digits as follow it; here the [ and the . end the two
    // escapes. The element is left open on purpose, so that loading fails and the name is printed
    // in a message. The clean-up and the rows spell the same name and must change with it.
    std::ofstream(walk + "/esc\x1b[31m\xff.xml") << "<a>";
    // Sorts after the broken document and the locked folder, so counting it proves that the walk
    // goes on past both.
    std::ofstream(walk + "/ok.xml") << "<a/>";
    // A link back to the folder, which a walk that followed links would go round for ever.
    if (::symlink(".", (walk + "/loop").c_str()) != 0) std::perror("symlink");
  }

  // 22 MB, written only for the rows that need it.
  static void writeBigDocument() {
    // Opening truncates the file, so a second row that needs it simply writes it anew. The stream
    // is flushed and closed when the function returns, which has to be before the tool opens the
    // file.
    std::ofstream big(scratchFolder() + "/big.xml");
    big << "<r>";
    // Each element takes 22 bytes, so the file comes to 22,000,007 bytes with the root's tags and
    // is itself far below the limit. It is the tree that does not fit: 300 MB leave about 300
    // bytes for each of the million elements with its three attributes. A smaller count could let
    // the load succeed and the out of memory rows fail.
    for (int i = 0; i < 1000000; ++i) big << "<e a='1' b='2' c='3'/>";
    big << "</r>";
  }

  // The rights of the locked folder come back first, because without them an ordinary user could
  // not remove the file inside it.
  static void TearDownTestSuite() {
    ::chmod((scratchFolder() + "/walk/locked").c_str(), 0755);
    // Contents stand before their folder, since a folder can be removed only once it is empty; the
    // empty name at the end is the scratch folder itself. An entry added to the set-up needs its
    // place here too, or the folders above it stay behind.
    for (const char* name :
         {"/walk/locked/inside.xml", "/walk/locked", "/walk/loop", "/walk/esc\x1b[31m\xff.xml",
          "/walk/ok.xml", "/walk", "/big.xml", ""}) {
      // The result is ignored because big.xml is missing when no row wrote it. For the loop, the
      // link is removed and not the folder it points to.
      std::remove((scratchFolder() + name).c_str());
    }
  }
};

// The checks of the setting come first, so that a machine without, say, a pseudo-terminal reports
// a skipped row and not a failed one. GTEST_SKIP returns from the test, so nothing below it runs
// for such a row.
TEST_P(TolvXmlTest, PrintsAndExitsAsExpected) {
  const Invocation& invocation = GetParam();
  // The two endless inputs belong here as well, since they run under the same limit of 300 MB.
  const bool littleMemory = invocation.setting == Setting::kLittleMemory ||
                            invocation.setting == Setting::kSparseInput ||
                            invocation.setting == Setting::kRandomInput;
  // The sanitizer reserves shadow memory for the whole address space when a program starts, far
  // more than 300 MB, so the tool would not get as far as reading its input.
  if (littleMemory && underAddressSanitizer()) {
    GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
  }
  // The row for this setting expects control characters to be escaped, which the tool does for a
  // terminal but not for other output, so a pipe could not take the terminal's place.
  if (invocation.setting == Setting::kOutputTerminal && !terminalAvailable()) {
    GTEST_SKIP() << "no pseudo-terminal to be had";
  }
  // Root may read a folder of mode 0, so a tool run as root would list locked without an error and
  // the row would fail.
  if (invocation.setting == Setting::kUnprivileged && !canDropPrivileges()) {
    GTEST_SKIP() << "runs as root and cannot become another user";
  }
  // Changing the user is not enough: nobody also has to get through the folders above the scratch
  // folder. Otherwise the walk would fail at its top and never reach the locked folder that the
  // row is about. The question can be asked here because the suite's set-up has already made the
  // folder.
  if (invocation.setting == Setting::kUnprivileged && !nobodyMayEnter(scratchFolder())) {
    GTEST_SKIP() << "the user nobody may not enter " << testing::TempDir()
                 << "; a TMPDIR that everyone may enter lets this test run";
  }
  // Both settings need the same device, one for standard output and one for standard error.
  const bool full =
      invocation.setting == Setting::kOutputFull || invocation.setting == Setting::kErrorsFull;
  // access returns 0 when the file is there and may be written. Writes to this device fail with
  // "No space left on device", the text that FullOutputIsAnError expects, so an ordinary file
  // would not do instead.
  if (full && ::access("/dev/full", W_OK) != 0) {
    GTEST_SKIP() << "no /dev/full";
  }
  // Comes after the checks, so that a skipped row does not write 22 MB, and asks for this one
  // setting and not for littleMemory, because the endless inputs do not load the file.
  if (invocation.setting == Setting::kLittleMemory) writeBigDocument();
  std::vector<std::string> arguments;
  for (const std::string& argument : invocation.arguments) {
    // The row is constant and the folder's name is known only at run time, so the arguments are
    // copied with the path put in.
    arguments.push_back(replaced(argument, kScratch, scratchFolder()));
  }
  // A setting that passed the checks above but still could not be arranged gives the status -1,
  // which no row expects, so it shows as a failure and does not pass unnoticed.
  const RunResult result = runTool(arguments, invocation.input, invocation.setting);
  // The path is put into the expected text and not taken out of the output, so a failure shows the
  // real paths. It goes in as it is, while the tool escapes the names it prints; the two agree as
  // long as the temporary folder's path holds nothing that needs escaping.
  const std::string out = replaced(invocation.out, kScratch, scratchFolder());
  const std::string err = replaced(invocation.err, kScratch, scratchFolder());
  // EXPECT and not ASSERT, so that a wrong status does not hide the output and the messages, which
  // usually tell the reason.
  EXPECT_EQ(result.exitStatus, invocation.exitStatus);
  if (invocation.startsOnly) {
    // An output shorter than the expected start is no special case: substr then returns all of it,
    // and the comparison fails.
    EXPECT_EQ(result.out.substr(0, out.size()), out);
    EXPECT_EQ(result.err.substr(0, err.size()), err);
    // An empty expected text is the start of any output, so the comparisons above would accept
    // anything for it. These two checks close that gap: the Help row, which expects no errors,
    // fails if a single byte reaches standard error. They also hold the other way round, for an
    // expected text that is not empty.
    EXPECT_EQ(result.out.empty(), out.empty());
    EXPECT_EQ(result.err.empty(), err.empty());
  } else {
    EXPECT_EQ(result.out, out);
    EXPECT_EQ(result.err, err);
  }
}

// ValuesIn makes one test of each row, so a row added to the table runs without any change here.
INSTANTIATE_TEST_SUITE_P(Invocations, TolvXmlTest, testing::ValuesIn(kInvocations),
                         [](const testing::TestParamInfo<Invocation>& row) {
                           // Names the test after its row, as in
                           // Invocations/TolvXmlTest.PrintsAndExitsAsExpected/TreeOfFile, so that
                           // one row can be picked with --gtest_filter. By default the tests would
                           // be numbered, and a row put in the middle would shift the numbers
                           // after it.
                           return std::string(row.param.name);
                         });
}  // namespace
