#ifndef TOLV_DATA_TOOLS_DIRECTORYLISTING_H
#define TOLV_DATA_TOOLS_DIRECTORYLISTING_H

#include <string>
#include <vector>

namespace tolv {
namespace tools {

/// An entry of a directory that --check takes: a subdirectory to walk or a file to load.
struct ListedEntry {
  /// The directory's name and the entry's, joined by a slash.
  std::string path;
  bool directory = false;
};

/**
 * The subdirectories of the directory `name` (symbolic links to directories are not
 * followed) and its files whose names end in .xml in any case, in byte-wise name order. The
 * type of an entry comes from the listing, so only links and names ending in .xml cost a
 * stat. Answers 0, or the errno of why the directory could not be opened or read to its
 * end, with what was listed before. Running out of memory throws std::bad_alloc and nothing
 * else, which std::filesystem's iterators cannot promise: they end the process.
 */
int listDirectory(const std::string& name, std::vector<ListedEntry>* entries);

/// Whether `name` ends in .xml, in any case.
bool hasXmlExtension(const std::string& name);

}  // namespace tools
}  // namespace tolv

#endif  // TOLV_DATA_TOOLS_DIRECTORYLISTING_H
