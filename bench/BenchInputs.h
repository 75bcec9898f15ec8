#ifndef TOLV_DATA_BENCH_BENCHINPUTS_H
#define TOLV_DATA_BENCH_BENCHINPUTS_H

#include <cstddef>
#include <string>
#include <vector>

namespace tolv {
namespace bench {

/// What an input stands for; the goals are stated per kind.
enum class InputKind {
  kAttributes,     ///< (a) attribute-heavy records
  kText,           ///< (b) text-heavy paragraphs
  kNested,         ///< (c) deep nesting with fan-out
  kMaxAttributes,  ///< (d) one element with the most attributes accepted
  kFile,           ///< a file named on the command line
  kGrowthSmall,    ///< (a) at a small size, for the growth of time with size
  kGrowthLarge,    ///< (a) at a large size, for the same
  kSmall,          ///< one of the small documents, where the fixed cost of a load shows
};

/// One document the cases run on, in memory and as a file.
struct Input {
  std::string name;
  InputKind kind = InputKind::kFile;
  /// The document as the library is given it.
  std::string text;
  /// The bytes TinyXML reads inside the library: `text` with any DOCTYPE internal subset
  /// blanked. Raw TinyXML cannot read past such a subset, so the baseline parses these.
  std::string tinyXmlText;
  /// A file holding `text`, and one holding `tinyXmlText` (the same file when they agree).
  std::string file;
  std::string tinyXmlFile;
};

// Generators, each from its own fixed seed so every run reads the same documents.

/// (a) Records of eight short attributes each, about `bytes` long.
std::string attributeHeavy(std::size_t bytes);
/// (a) Records of 5 to 10 short attributes each, the count drawn per record, about `bytes`
/// long: real schemas leave attributes out, and the fill's cost depends on the count.
std::string variedRecords(std::size_t bytes);
/// (b) Paragraphs of running text with a few entities and UTF-8 letters, about `bytes` long.
std::string textHeavy(std::size_t bytes);
/// (c) Spines nested `depth` deep, with a few leaves at every level, about `bytes` long.
std::string nested(std::size_t bytes, int depth);
/// (d) One element with `count` attributes of distinct names in shuffled order.
std::string manyAttributes(int count);
/// A root with `count` empty children named child0 ... child{count-1}.
std::string wideRoot(int count);

/// A small document of a common shape, named for what it stands for.
struct SmallDocument {
  const char* name;
  const char* text;
};

/// Seven shapes of 60 to 700 bytes, as most configuration files, messages and replies are.
const std::vector<SmallDocument>& smallDocuments();

}  // namespace bench
}  // namespace tolv

#endif  // TOLV_DATA_BENCH_BENCHINPUTS_H
