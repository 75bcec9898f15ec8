#ifndef TOLV_DATA_TOOLS_ESCAPING_H
#define TOLV_DATA_TOOLS_ESCAPING_H

#include <cstddef>
#include <string>

namespace tolv {
namespace tools {

/**
 * The length of the valid UTF-8 sequence that starts at `text[at]` (1 to 4), or 0 when the
 * byte there does not start one: a stray continuation byte, an overlong form, a surrogate,
 * a code point past U+10FFFF or a sequence cut short.
 */
std::size_t utf8SequenceLength(const std::string& text, std::size_t at);

/**
 * `text` as it is written inside the tree's quotes and names: &, < and " as &amp;, &lt; and
 * &quot;; control characters (C0, DEL and C1) and every byte that is not part of valid UTF-8
 * as &#xNN; with the value of the character or byte. Nothing a terminal acts on is left.
 */
std::string escapeMarkup(const std::string& text);

/**
 * `text` made safe for a terminal, for file names and values printed as they are: the
 * backslash as \\, and control characters (C0, DEL, C1) and bytes that are not part of valid
 * UTF-8 as \xNN, byte by byte.
 */
std::string escapeTerminal(const std::string& text);

/**
 * `json`, a JSON text in valid UTF-8, with DEL and the C1 controls (U+0080 to U+009F) in its
 * strings written as \u007f and \u0080 to \u009f, as JSON writers escape the C0 controls.
 */
std::string escapeJsonControls(const std::string& json);

/**
 * The first `characters` characters of `text` (a byte that is not part of valid UTF-8
 * counts as one), never cutting a character in two; `text` itself when it is not longer.
 */
std::string firstCharacters(const std::string& text, std::size_t characters);

}  // namespace tools
}  // namespace tolv

#endif  // TOLV_DATA_TOOLS_ESCAPING_H
