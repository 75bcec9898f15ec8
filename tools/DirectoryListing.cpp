/*
 * Reads one level of a directory, sorts it and keeps the subdirectories and .xml files. The whole
 * listing is read before the first entry is judged, so a stat cannot disturb the errno that
 * readdir leaves. Going down into a subdirectory is left to the caller.
 */
#include "DirectoryListing.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

namespace tolv {
namespace tools {
namespace {

struct DirectoryCloser {
  void operator()(DIR* directory) const { ::closedir(directory); }
};

std::string joined(const std::string& directory, const char* entry) {
  if (!directory.empty() && directory.back() == '/') return directory + entry;
  return directory + '/' + entry;
}

// The type a listing leaves unknown, or a link's target, from a stat.
bool isDirectory(const std::string& path, bool followLinks) {
  struct stat status = {};
  const int result = followLinks ? ::stat(path.c_str(), &status) : ::lstat(path.c_str(), &status);
  return result == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

// Folds only A to Z, so the locale has no say; a file named just ".XML" passes too.
bool hasXmlExtension(const std::string& name) {
  if (name.size() < 4) return false;
  std::string extension = name.substr(name.size() - 4);
  for (char& c : extension) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  return extension == ".xml";
}

int listDirectory(const std::string& name, std::vector<ListedEntry>* entries) {
  const std::unique_ptr<DIR, DirectoryCloser> listing(::opendir(name.c_str()));
  if (!listing) return errno;
  // Names with the type the listing gives: a directory, a link, or unknown (0).
  std::vector<std::pair<std::string, unsigned char>> names;
  int error = 0;
  for (;;) {
    // readdir answers null both at the end and on an error; only an errno cleared before the call
    // tells them apart.
    errno = 0;
    const dirent* entry = ::readdir(listing.get());
    if (entry == nullptr) {
      error = errno;
      break;
    }
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    names.emplace_back(entry->d_name, entry->d_type);
  }
  std::sort(names.begin(), names.end());
  for (const auto& [entryName, type] : names) {
    const std::string path = joined(name, entryName.c_str());
    const bool known = type != DT_UNKNOWN;
    const bool directory = known ? type == DT_DIR : isDirectory(path, false);
    const bool link = known ? type == DT_LNK : false;
    // A link "old.xml" to a directory is dropped here, while a dangling "gone.xml" stays listed as
    // a file, because its stat fails.
    if (!directory &&
        (!hasXmlExtension(entryName) || ((link || !known) && isDirectory(path, true)))) {
      continue;
    }
    entries->push_back(ListedEntry{path, directory});
  }
  return error;
}

}  // namespace tools
}  // namespace tolv
