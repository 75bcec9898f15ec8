#ifndef TOLV_DATA_TOOLS_W3C_CANONICALFORM_H
#define TOLV_DATA_TOOLS_W3C_CANONICALFORM_H

#include <map>
#include <string>
#include <vector>

namespace tolv {
namespace tools {

/// An element of a canonical form: what XML 1.0 says a processor reports of it.
struct CanonicalElement {
  std::string name;
  std::map<std::string, std::string> attributes;
  /// The element's own character data, one piece between each two child elements or
  /// processing instructions, references replaced and white space as written.
  std::vector<std::string> textPieces;
  std::vector<CanonicalElement> children;
};

/**
 * Reads the canonical form of the XML test suites: an optional DOCTYPE that lists notations,
 * processing instructions, then one element whose start and end tags are always written
 * out, attributes in double quotes, and text where only &amp; &lt; &gt; &quot; and
 * character references stand for characters. Answers false with `error` set on anything
 * else, so that a form that is not read right is never counted as matching.
 */
bool readCanonicalForm(const std::string& text, CanonicalElement* root, std::string* error);

}  // namespace tools
}  // namespace tolv

#endif  // TOLV_DATA_TOOLS_W3C_CANONICALFORM_H
