// tolv-xml: loads XML documents through tolv_data and prints their trees, their
// notifications, what a path selects, or a check of many files.
#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cstring>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include <tolv/data/dom/xml/Path.h>
#include <tolv/data/dom/xml/XmlSerializer.h>

#include "Check.h"
#include "DocumentLoad.h"
#include "Escaping.h"
#include "Options.h"
#include "StandardOutput.h"
#include "TreeOutput.h"

namespace {

namespace dom = tolv::data::dom;
using tolv::tools::escapeTerminal;
using tolv::tools::Input;
using tolv::tools::LoadOutcome;
using tolv::tools::Options;
using tolv::tools::OutputMode;

// The values are the process's exit status as kHelp documents it, and worse() relies on their
// order, so renumbering affects both.
enum ExitStatus { kSuccess = 0, kFailure = 1, kUsageError = 2, kPathNotFound = 3 };

const char kUsage[] =
    "usage: tolv-xml [--json | --events | --check [-j N]] [--get PATH] [--full] [--strict]\n"
    "                [--stats] FILE...\n";

// The 60 characters named here repeat kTextWidth of TreeOutput.h, and the exit statuses repeat
// ExitStatus; a change to either has to be made here as well.
const char kHelp[] =
    "Loads XML documents with tolv_data and prints what it read.\n"
    "\n"
    "  (no option)      print each document's tree: one line per element, indented by depth,\n"
    "                   the name, the attributes in name order as name=\"value\", then the\n"
    "                   element's text in quotes, cut after 60 characters with ...\n"
    "  --full           print element texts of the tree whole (not with --json, --events\n"
    "                   or --check)\n"
    "  --json           print each tree as one line of JSON, with \"text\" where there is\n"
    "                   text: JSON Lines, one JSON value alone on each line\n"
    "  --events         print the notifications as they fire (node NAME, attribute NAME)\n"
    "  --get PATH       print every element PATH selects (below), in document order; with\n"
    "                   /text() or @ATTR at its end the text or that attribute's value of\n"
    "                   each one that has it, one a line, as they are unless standard output\n"
    "                   is a terminal\n"
    "  --check          load every FILE, and where a FILE is a directory every file below it\n"
    "                   whose name ends in .xml, in any case; print failures, warnings and a\n"
    "                   summary line. A document passes when the library loads it, that is\n"
    "                   when TinyXML reads it within the library's limits: more lenient than\n"
    "                   XML's well-formedness, which a warning names where the text breaks\n"
    "                   it (unquoted attribute values, '--' in a comment and more)\n"
    "  -j N, --jobs N   --check with N threads (default: one per core)\n"
    "  --strict         a document TinyXML read only in part (markup it cannot read, or\n"
    "                   content after the root element, is dropped; an entity reference is\n"
    "                   not expanded), or that is not well-formed XML, fails instead of\n"
    "                   giving a warning\n"
    "  --stats          per document, on standard error: elements, attributes, deepest\n"
    "                   nesting, bytes, load time and MB/s\n"
    "  -h, --help, --version\n"
    "\n"
    "PATH, the part of XPath that works on elements (put it in quotes in a shell):\n"
    "  NAME      the elements of that name, prefix included: dc:title is not title\n"
    "  *:NAME    the elements named NAME or P:NAME, for any prefix P\n"
    "  *         elements of any name\n"
    "  A/B       B among the children of A; a leading / changes nothing\n"
    "  A//B      B anywhere below A; a leading // finds B anywhere, the root too\n"
    "  [N]       the N-th (from 1) of a step's matches among the children of one element\n"
    "  [@X]      only those that have the attribute X\n"
    "  [@X='V']  only those whose attribute X is V (or \"V\"); filters apply in order\n"
    "  /text()   at the end: the text of each match that has text\n"
    "  @X, /@X   at the end: the value of X, of each match that has it\n"
    "The first step is tested against the root. A NAME holds letters, digits, _ - . : and\n"
    "bytes from 0x80, and starts with neither a digit, - nor . (after *: it holds no :).\n"
    "No namespace is bound: a name matches as it is written, and xmlns declarations are\n"
    "attributes (@xmlns, [@xmlns:dc]). Values are compared as TinyXML reads them: a tab or a\n"
    "line end in an attribute value stays as it is, where XPath would compare a space.\n"
    "Any other PATH is wrong usage, shown with a caret where it stops.\n"
    "\n"
    "A FILE of - is read from standard input. With several FILEs each line of output starts\n"
    "with FILE: ({\"file\": ..., \"node\" or \"value\": ...} with --json). A document that\n"
    "cannot be loaded is named on standard error with the reason. With --json, standard\n"
    "output also gets a line {\"file\", \"loaded\": false, \"status\", \"description\"} for it,\n"
    "with \"line\" and \"column\" where the reason has a place, and one with \"loaded\": true\n"
    "before a document loaded with a warning.\n"
    "\n"
    "Exit status: 0 every document loaded (and PATH found), 1 a document failed to load or\n"
    "the output or a diagnostic could not be written, 2 wrong usage, 3 PATH not found.\n";

// A failure outranks a path that was not found although its number is lower: worse(1, 3) is 1.
// Without a failure the larger value wins, so worse(0, 3) is 3.
ExitStatus worse(ExitStatus a, ExitStatus b) {
  if (a == kFailure || b == kFailure) return kFailure;
  return std::max(a, b);
}

// Standard output, buffered, remembering why a write failed; standard error goes unbuffered
// through std::cerr after standard output is flushed, so that the two keep their order.
class Printer {
 public:
  Printer() : buffer_(STDOUT_FILENO), out_(&buffer_) {}

  std::ostream& out() { return out_; }

  // Call this anew for each message instead of keeping the reference, since it is the call that
  // flushes. Once a flush has failed, out_ stays in its error state and later output to it is
  // skipped.
  std::ostream& errors() {
    out_.flush();
    return std::cerr;
  }

  /// Flushes; on a failed write says why on standard error and answers false. A diagnostic
  /// that could not be written to standard error fails the run too: what went wrong is lost.
  bool finish() {
    out_.flush();
    if (buffer_.error() != 0) {
      std::cerr << "tolv-xml: cannot write to standard output: " << std::strerror(buffer_.error())
                << '\n';
      return false;
    }
    // Stream error states stay set until cleared, so this also notices a diagnostic that failed
    // much earlier in the run.
    return !std::cerr.flush().fail();
  }

  // Knows only of writes that were really tried: output still waiting in the 65536-byte buffer has
  // not failed yet, so a full disk or a closed pipe may show only after the next flush.
  bool failed() const { return buffer_.error() != 0; }

 private:
  // Has to be declared before out_, because members are built in this order and out_ is given a
  // pointer to the buffer.
  tolv::tools::StandardOutput buffer_;
  std::ostream out_;
};

// What tolv-xml prints of each loaded document, with the name of its file in front where
// several files are printed.
class DocumentPrinter {
 public:
  // Keeps a reference to the options and a pointer to the printer, so both must outlive this
  // object. Values are written unescaped only when standard output is not a terminal, so that a
  // pipe or a file gets the exact text and a terminal gets no control characters from a document.
  DocumentPrinter(const Options& options, Printer* printer)
      : options_(options),
        printer_(printer),
        namesFiles_(options.inputs.size() > 1),
        valuesRaw_(::isatty(STDOUT_FILENO) == 0) {}

  // Call this before the document is loaded, not just before it is printed: the event callbacks
  // read the prefix while the load is running.
  void setFile(const std::string& name) {
    file_ = name;
    prefix_ = namesFiles_ ? escapeTerminal(name) + ':' : std::string();
  }

  const std::string& prefix() const { return prefix_; }

  /// With --json, a line for a load that failed or warns, beside the message for a person.
  void printLoadRecord(const tolv::tools::LoadOutcome& outcome) {
    // Only --json writes records, so that the other modes' standard output holds nothing but
    // document content.
    if (options_.mode != OutputMode::kJson) return;
    if (outcome.verdict == LoadOutcome::Verdict::kLoaded) return;
    const bool loaded = outcome.verdict == LoadOutcome::Verdict::kLoadedWithWarning;
    printer_->out() << tolv::tools::reportJson(file_, loaded, outcome.report) << '\n';
  }

  void printDocument(const dom::NodePtr& root) {
    if (!options_.path) {
      printNode(*root);
    } else {
      printMatches(root);
    }
  }

  ExitStatus status() const { return status_; }

 private:
  void printNode(const dom::INode& node) {
    std::ostream& out = printer_->out();
    if (options_.mode == OutputMode::kJson) {
      printJsonLine("node", tolv::tools::treeJson(node));
    } else {
      tolv::tools::printTree(out, node, {prefix_, options_.full});
    }
  }

  // Takes a value that is already encoded as JSON and a key that needs no escaping, as both are
  // written unchanged. With several inputs the value is wrapped, as in
  // {"file":"a.xml","value":"x"}; with one input it stands alone on the line.
  void printJsonLine(const char* key, const std::string& json) {
    std::ostream& out = printer_->out();
    if (namesFiles_) {
      out << "{\"file\":" << tolv::tools::stringJson(file_) << ",\"" << key << "\":" << json
          << "}\n";
    } else {
      out << json << '\n';
    }
  }

  void printValue(const std::string& value) {
    if (options_.mode == OutputMode::kJson) {
      printJsonLine("value", tolv::tools::stringJson(value));
    } else {
      // The prefix was escaped in setFile() and is not escaped again here; valuesRaw_ concerns the
      // value alone.
      printer_->out() << prefix_ << (valuesRaw_ ? value : escapeTerminal(value)) << '\n';
    }
  }

  // Prints what --get selects; "PATH not found" when that is nothing.
  void printMatches(const dom::NodePtr& root) {
    // Relies on printDocument() having checked that a path was given.
    const dom::xml::Path& path = *options_.path;
    bool found = false;
    if (path.givesValues()) {
      for (const std::string& value : path.values(root)) {
        printValue(value);
        found = true;
      }
    } else {
      for (const dom::NodePtr& node : path.select(root)) {
        printNode(*node);
        found = true;
      }
    }
    if (!found) {
      printer_->errors() << escapeTerminal(file_) << ": " << escapeTerminal(options_.pathText)
                         << " not found\n";
      // The status is kept across documents, so one document without a match makes the run end
      // with 3 even if later ones match, unless a load fails.
      status_ = worse(status_, kPathNotFound);
    }
  }

  const Options& options_;
  Printer* printer_;
  bool namesFiles_;
  bool valuesRaw_;
  std::string file_;
  std::string prefix_;
  ExitStatus status_ = kSuccess;
};

// The callbacks hold plain pointers, so the printers must still exist whenever the serializer
// loads. The prefix is fetched at each event, which lets one connection serve every input in turn.
void connectEvents(dom::xml::XmlSerializer* serializer, DocumentPrinter* documents,
                   Printer* printer) {
  serializer->connectNodeParsed([documents, printer](const dom::NodePtr& node) {
    printer->out() << documents->prefix() << "node " << tolv::tools::escapeMarkup(node->getName())
                   << '\n';
  });
  serializer->connectAttributeParsed([documents, printer](const std::string& name) {
    printer->out() << documents->prefix() << "attribute " << tolv::tools::escapeMarkup(name)
                   << '\n';
  });
}

// Handles the inputs in turn with one serializer. A document that fails to load sets the status
// and the loop goes on to the next input; only a failed write to standard output ends it early.
ExitStatus printDocuments(const Options& options, Printer* printer) {
  const bool events = options.mode == OutputMode::kEvents;
  dom::xml::XmlSerializer serializer;
  DocumentPrinter documents(options, printer);
  if (events) connectEvents(&serializer, &documents, printer);
  ExitStatus status = kSuccess;
  for (const std::string& name : options.inputs) {
    // Loading more would be wasted once output is lost. The status may still be kSuccess at this
    // point; finish() in main() turns it into a failure.
    if (printer->failed()) break;
    documents.setFile(name);
    try {
      Input input = name == "-" ? tolv::tools::readStandardInput() : tolv::tools::fileInput(name);
      const LoadOutcome outcome =
          tolv::tools::loadInput(&serializer, input, events, options.strict);
      // With --events the notifications were already printed during the load, and the flush in
      // errors() puts them ahead of this message. No line end is added here, unlike after
      // statsLine().
      printer->errors() << tolv::tools::outcomeLine(name, outcome);
      // Comes before the document is printed, so that in JSON output the warning record stands
      // ahead of the tree or values it concerns.
      documents.printLoadRecord(outcome);
      if (outcome.verdict == LoadOutcome::Verdict::kFailed) {
        status = kFailure;
        continue;
      }
      const dom::NodePtr root = serializer.getDocumentNode();
      if (options.stats) {
        printer->errors() << tolv::tools::statsLine(name, *root, outcome) << '\n';
      }
      if (!events) documents.printDocument(root);
    } catch (const std::bad_alloc&) {
      serializer.reset();
      printer->errors() << escapeTerminal(name) << ": out of memory\n";
      status = kFailure;
    }
    // The local root handle has gone out of scope with the try block, so this function no longer
    // holds on to the tree when the serializer is reset.
    serializer.reset();
  }
  // Load failures are gathered here and missing paths in the DocumentPrinter, so the two have to
  // be merged: a failed first file and an unmatched path in the second give 1.
  return worse(status, documents.status());
}

// Standard output is flushed only once here, before the check starts, since the same error stream
// reference is then used throughout. Any result other than 0 becomes kFailure.
ExitStatus checkDocuments(const Options& options, Printer* printer) {
  std::ostream& errors = printer->errors();
  return tolv::tools::checkDocuments(options, printer->out(), errors) == 0 ? kSuccess : kFailure;
}

void printVersion(std::ostream& out) {
  const dom::xml::XmlSerializer serializer;
  const tolv::Version version = serializer.getVersion();
  out << "tolv-xml " << TOLV_DATA_TOOL_VERSION << '\n'
      << serializer.getName() << ' ' << version.major << '.' << version.minor << '.'
      << version.patch << '\n';
}

// Help wins over version, and both win over the inputs, which are then not opened.
ExitStatus run(const Options& options, Printer* printer) {
  if (options.help) {
    printer->out() << kUsage << '\n' << kHelp;
    return kSuccess;
  }
  if (options.version) {
    printVersion(printer->out());
    return kSuccess;
  }
  return options.mode == OutputMode::kCheck ? checkDocuments(options, printer)
                                            : printDocuments(options, printer);
}

}  // namespace

int main(int argc, char** argv) {
#if defined(__GLIBC__)
  // glibc raises its threshold for mapping a block of its own to the size of each mapped
  // block freed, up to 32 MB: once standard input's buffer has grown past a few of them,
  // TinyXML's large strings come from the heap and stay resident after they are freed, a
  // second copy of a long text at the peak. A fixed threshold keeps them mapped and returned.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
  // Has to run before the first input or output on the standard streams, as its effect is not
  // portable afterwards.
  std::ios::sync_with_stdio(false);
  Options options;
  std::string error;
  if (!tolv::tools::parseOptions(argc, argv, &options, &error)) {
    // The message comes without its last line end, which is added here, while kUsage brings its
    // own. No Printer exists yet, so nothing on standard output needs flushing first.
    std::cerr << "tolv-xml: " << error << '\n' << kUsage << "Try tolv-xml --help.\n";
    return kUsageError;
  }
  Printer printer;
  const ExitStatus status = run(options, &printer);
  // The buffer's destructor would write the rest as well, but nobody could learn that it failed.
  // Calling finish() first lets a lost write override even a successful run, including --help sent
  // to a full disk.
  return printer.finish() ? status : kFailure;
}
