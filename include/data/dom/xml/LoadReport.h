#ifndef TOLV_DATA_DOM_XML_LOADREPORT_H
#define TOLV_DATA_DOM_XML_LOADREPORT_H

#include <ostream>
#include <string>

namespace tolv {
namespace data {
namespace dom {
namespace xml {

/// What the last parse() or parseData() of an XmlSerializer came to.
enum class LoadStatus {
  kNothingLoaded,        ///< No parse yet, or reset() since.
  kLoaded,               ///< The whole text was read into the tree.
  kLoadedPartly,         ///< Loaded, but content of the text is not in the tree as written:
                         ///< a reference to an entity nothing in the text declares or to an
                         ///< external entity (never read), declarations after a parameter
                         ///< entity that is not read (not applied), a character reference
                         ///< TinyXML reads past markup or text up to a later ';', a processing
                         ///< instruction it ends at a '>' inside it, markup it cannot read, a
                         ///< character reference above U+00FF in a text it reads byte by byte.
  kNoSuchFile,           ///< The file does not exist, or a part of its path is no directory.
  kNotRegularFile,       ///< A directory, FIFO, device or socket.
  kUnreadable,           ///< The file exists but cannot be opened or read.
  kEmpty,                ///< Nothing but white space, or an empty file.
  kUnsupportedEncoding,  ///< UTF-16 or UTF-32 that is not valid in its encoding.
  kTooDeep,              ///< Elements nest deeper than XmlSerializer::kMaxDepth.
  kTooManyAttributes,    ///< One element carries more than XmlSerializer::kMaxAttributes.
  kTooLarge,             ///< A line or the text is too long for TinyXML's int counters, or
                         ///< its entities would grow it past 100 times its size.
  kUnterminatedDoctype,  ///< The DOCTYPE's internal subset, or a literal in it, never ends.
  kMalformed,            ///< TinyXML reports an error (its description comes first), or an
                         ///< entity refers to itself, does not balance its elements or brings
                         ///< a '<' into an attribute value.
  kNoRootElement,        ///< TinyXML reads no element: none, or none it can read.
  kStopped,              ///< A slot called reset() while the tree was built.
  kNotWellFormed,        ///< Loaded whole, as TinyXML reads it, but the text breaks a rule of
                         ///< XML (1.0, or 1.1 where it declares 1.1) that TinyXML lets pass:
                         ///< the description names the first, and line and column its place.
                         ///< parse() and parseData() return true and the tree is the same as
                         ///< it would be without the check. A text that is also loaded only in
                         ///< part stays kLoadedPartly, its description telling both.
};

/**
 * The enumerator's name without its leading k ("Loaded", "LoadedPartly", "Malformed", ...),
 * for logs and scripts: these names stay as they are from release to release. "Unknown" for
 * a value that is no enumerator.
 */
inline const char* toString(LoadStatus status) {
  switch (status) {
    case LoadStatus::kNothingLoaded:
      return "NothingLoaded";
    case LoadStatus::kLoaded:
      return "Loaded";
    case LoadStatus::kLoadedPartly:
      return "LoadedPartly";
    case LoadStatus::kNoSuchFile:
      return "NoSuchFile";
    case LoadStatus::kNotRegularFile:
      return "NotRegularFile";
    case LoadStatus::kUnreadable:
      return "Unreadable";
    case LoadStatus::kEmpty:
      return "Empty";
    case LoadStatus::kUnsupportedEncoding:
      return "UnsupportedEncoding";
    case LoadStatus::kTooDeep:
      return "TooDeep";
    case LoadStatus::kTooManyAttributes:
      return "TooManyAttributes";
    case LoadStatus::kTooLarge:
      return "TooLarge";
    case LoadStatus::kUnterminatedDoctype:
      return "UnterminatedDoctype";
    case LoadStatus::kMalformed:
      return "Malformed";
    case LoadStatus::kNoRootElement:
      return "NoRootElement";
    case LoadStatus::kStopped:
      return "Stopped";
    case LoadStatus::kNotWellFormed:
      return "NotWellFormed";
  }
  return "Unknown";
}

/// Writes toString(status).
inline std::ostream& operator<<(std::ostream& out, LoadStatus status) {
  return out << toString(status);
}

/**
 * Why the last load of an XmlSerializer succeeded or failed, and where in the text.
 *
 * parse() and parseData() still answer only true or false; the report stands beside them.
 */
struct LoadReport {
  /// What the load came to.
  LoadStatus status = LoadStatus::kNothingLoaded;
  /// One line in English for a person, without a final full stop; empty for kLoaded.
  std::string description;
  /// The 1-based line of the place the description names, or 0 where there is none.
  int line = 0;
  /// The 1-based column of that place (a tab counts as one), or 0 where there is none.
  int column = 0;
};

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv

#endif  // TOLV_DATA_DOM_XML_LOADREPORT_H
