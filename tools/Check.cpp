#include "Check.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "DirectoryListing.h"
#include "DocumentLoad.h"
#include "Escaping.h"

namespace tolv {
namespace tools {
namespace {

namespace fs = std::filesystem;
using data::dom::xml::XmlSerializer;

struct CheckResult {
  bool failed = false;
  bool warned = false;
  /// The check ran out of memory: its line is made when it is printed, since making it here
  /// needs memory too.
  bool outOfMemory = false;
  std::string lines;
};

CheckResult outOfMemory() {
  CheckResult result;
  result.failed = true;
  result.outOfMemory = true;
  return result;
}

CheckResult checkOne(XmlSerializer* serializer, Input& input, const Options& options) {
  CheckResult result;
  try {
    const LoadOutcome outcome = loadInput(serializer, input, false, options.strict);
    result.failed = outcome.verdict == LoadOutcome::Verdict::kFailed;
    result.warned = outcome.verdict == LoadOutcome::Verdict::kLoadedWithWarning;
    result.lines = outcomeLine(input.name, outcome);
    if (options.stats && !result.failed) {
      result.lines += statsLine(input.name, *serializer->getDocumentNode(), outcome) + '\n';
    }
  } catch (const std::bad_alloc&) {
    result = outOfMemory();
  }
  serializer->reset();
  return result;
}

/// An input of the check: a document, or a directory whose entries become its children.
struct Item {
  Input input;
  bool directory = false;
  /// For a document: the result is in; for a directory: its children are listed.
  bool done = false;
  CheckResult result;
  std::vector<std::unique_ptr<Item>> children;
};

/**
 * Lists directories and checks documents on several threads, each with its own serializer,
 * while the caller takes the results in a fixed order: the tree of items, depth first.
 */
class CheckRun {
 public:
  explicit CheckRun(const Options& options) : options_(options) {}
  CheckRun(const CheckRun&) = delete;
  CheckRun& operator=(const CheckRun&) = delete;

  ~CheckRun() {
    for (std::thread& worker : workers_) worker.join();
  }

  /// Adds a top-level input: a document, or with `directory` a directory to walk.
  void add(Input input, bool directory) {
    auto item = std::make_unique<Item>();
    item->input = std::move(input);
    item->directory = directory;
    queue_.push_back(item.get());
    roots_.push_back(std::move(item));
  }

  /// Starts up to `threads` workers; with none started, does all the work itself. A single
  /// document is loaded on the calling thread: glibc grows the heap of another thread a page
  /// at a time, a system call for every 4 KB the load takes (a second on a 3 GB tree), where
  /// the main heap grows in steps of 128 KB.
  void start(unsigned threads) {
    pending_ = queue_.size();
    const bool walks =
        std::any_of(roots_.begin(), roots_.end(),
                    [](const std::unique_ptr<Item>& item) { return item->directory; });
    const std::size_t wanted = walks ? threads : std::min<std::size_t>(threads, pending_);
    if (wanted <= 1 && !walks) {
      work();
      return;
    }
    for (std::size_t i = 0; i < wanted; ++i) {
      try {
        workers_.emplace_back([this] { work(); });
      } catch (const std::system_error&) {
        break;  // The threads there are do the work.
      } catch (const std::bad_alloc&) {
        break;
      }
    }
    if (workers_.empty()) work();
  }

  /// Calls `visit` with each document, and each directory that could not be read, depth
  /// first in name order, as soon as its result is in.
  template <class Visit>
  void visitResults(Visit&& visit) {
    for (const std::unique_ptr<Item>& item : roots_) visitResults(item.get(), visit);
  }

 private:
  template <class Visit>
  void visitResults(Item* item, Visit& visit) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [item] { return item->done; });
    }
    if (!item->directory || item->result.failed) visit(*item);
    for (const std::unique_ptr<Item>& child : item->children) visitResults(child.get(), visit);
  }

  // Nothing that runs out of memory here ends the thread: the item it was for fails, and
  // the next one is taken.
  void work() {
    std::unique_ptr<XmlSerializer> serializer;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      workReady_.wait(lock, [this] { return !queue_.empty() || pending_ == 0; });
      if (queue_.empty()) return;
      Item* item = queue_.front();
      queue_.pop_front();
      lock.unlock();
      try {
        if (item->directory) {
          list(item);
        } else {
          if (!serializer) serializer = std::make_unique<XmlSerializer>();
          item->result = checkOne(serializer.get(), item->input, options_);
        }
      } catch (const std::bad_alloc&) {
        item->children.clear();
        item->result = outOfMemory();
      }
      lock.lock();
      item->done = true;
      enqueueChildren(item);
      --pending_;
      workReady_.notify_all();
      changed_.notify_all();
    }
  }

  // Queues the children of a listed directory; those that find no room in the queue fail
  // as out of memory, done without being checked. Called with the lock held.
  void enqueueChildren(Item* item) {
    for (const std::unique_ptr<Item>& child : item->children) {
      try {
        queue_.push_back(child.get());
        ++pending_;
      } catch (const std::bad_alloc&) {
        child->result = outOfMemory();
        child->done = true;
      }
    }
  }

  // A directory that cannot be read to its end records its failure and keeps what it
  // listed.
  static void list(Item* item) {
    std::vector<ListedEntry> entries;
    const int error = listDirectory(item->input.name, &entries);
    if (error != 0) {
      item->input.failure = std::string("directory cannot be read: ") + std::strerror(error);
      item->result.failed = true;
      item->result.lines = escapeTerminal(item->input.name) + ": " + item->input.failure + '\n';
    }
    for (ListedEntry& entry : entries) {
      auto child = std::make_unique<Item>();
      child->input = fileInput(entry.path);
      child->directory = entry.directory;
      item->children.push_back(std::move(child));
    }
  }

  const Options& options_;
  std::vector<std::unique_ptr<Item>> roots_;
  std::deque<Item*> queue_;
  std::size_t pending_ = 0;
  std::mutex mutex_;
  std::condition_variable workReady_;
  std::condition_variable changed_;
  std::vector<std::thread> workers_;
};

// "NAME: out of memory", as a load that runs out of it says; without the name when even the
// line cannot be made.
void printOutOfMemory(const std::string& name, std::ostream& errors) {
  try {
    errors << escapeTerminal(name) + ": out of memory\n";
  } catch (const std::bad_alloc&) {
    errors << "tolv-xml: out of memory\n";
  }
}

std::string counted(std::size_t count, const char* one, const char* many) {
  return std::to_string(count) + ' ' + (count == 1 ? one : many);
}

}  // namespace

std::size_t checkDocuments(const Options& options, std::ostream& out, std::ostream& errors) {
  CheckRun run(options);
  for (const std::string& argument : options.inputs) {
    std::error_code error;
    if (argument == "-") {
      run.add(readStandardInput(), false);
    } else {
      run.add(fileInput(argument), fs::is_directory(argument, error));
    }
  }
  const unsigned cores = std::max(1U, std::thread::hardware_concurrency());
  run.start(options.jobs == 0 ? cores : options.jobs);
  std::size_t documents = 0;
  std::size_t failed = 0;
  std::size_t warned = 0;
  std::size_t unreadableDirectories = 0;
  run.visitResults([&](const Item& item) {
    errors << item.result.lines;
    if (item.result.outOfMemory) printOutOfMemory(item.input.name, errors);
    if (item.directory) {
      ++unreadableDirectories;
      return;
    }
    ++documents;
    failed += item.result.failed ? 1 : 0;
    warned += item.result.warned ? 1 : 0;
  });
  out << counted(documents, "document", "documents") << ", " << failed << " failed";
  if (warned > 0) out << ", " << warned << " with warnings";
  if (unreadableDirectories > 0) {
    out << ", " << counted(unreadableDirectories, "directory", "directories")
        << " could not be read";
  }
  out << '\n';
  return failed + unreadableDirectories;
}

}  // namespace tools
}  // namespace tolv
