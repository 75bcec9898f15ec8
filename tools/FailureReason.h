#ifndef TOLV_DATA_TOOLS_FAILUREREASON_H
#define TOLV_DATA_TOOLS_FAILUREREASON_H

#include <string>

namespace tolv {
namespace tools {

/**
 * Why a document that XmlSerializer refused could not be loaded, in words for a user.
 *
 * The serializer only answers false; these functions look at the input again the way the
 * serializer does (the same reading, the same limit check, the same TinyXML call) to name
 * the reason: "no such file", "not a regular file", a limit, TinyXML's own description with
 * line and column, or "no root element".
 */
std::string describeFileFailure(const std::string& fileName);
/// As describeFileFailure(), for a text handed to parseData().
std::string describeTextFailure(const std::string& data);

}  // namespace tools
}  // namespace tolv

#endif  // TOLV_DATA_TOOLS_FAILUREREASON_H
