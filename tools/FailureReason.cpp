#include "FailureReason.h"

#include <sys/stat.h>

#include <tinyxml.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "PreparedText.h"
#include "data/dom/xml/XmlSerializer.h"

namespace tolv {
namespace tools {
namespace {

using data::dom::xml::PreparedText;
using data::dom::xml::XmlSerializer;

std::string describeVerdict(PreparedText::Verdict verdict) {
  switch (verdict) {
    case PreparedText::Verdict::kTooDeep:
      return "nested deeper than " + std::to_string(XmlSerializer::kMaxDepth) + " levels";
    case PreparedText::Verdict::kTooManyAttributes:
      return "more than " + std::to_string(XmlSerializer::kMaxAttributes) +
             " attributes on one element";
    case PreparedText::Verdict::kBadDoctype:
      return "the DOCTYPE's internal subset, or a literal in it, never ends";
    case PreparedText::Verdict::kReady:
      break;
  }
  return {};
}

// TinyXML's description ends in a full stop; the place follows it. Its row and column are
// already 1-based, and 0 when it knows no place.
std::string describeError(const TiXmlDocument& document) {
  std::string reason = document.ErrorDesc();
  if (!reason.empty() && reason.back() == '.') reason.pop_back();
  if (document.ErrorRow() > 0) {
    reason += " at line " + std::to_string(document.ErrorRow()) + ", column " +
              std::to_string(document.ErrorCol());
  }
  return reason;
}

// Only a text that the check accepted reaches TinyXML: a refused one could exhaust its
// recursion. A tab counts as one column, so that the column is the character's position.
std::string describePreparedText(PreparedText* text) {
  const PreparedText::Verdict verdict =
      text->check(XmlSerializer::kMaxDepth, XmlSerializer::kMaxAttributes);
  if (verdict != PreparedText::Verdict::kReady) return describeVerdict(verdict);
  TiXmlDocument document;
  document.SetTabSize(1);
  document.Parse(text->text(), nullptr, TIXML_DEFAULT_ENCODING);
  // TinyXML calls a text without any element "empty", even when it is not.
  if ((document.Error() && document.ErrorId() == TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY) ||
      (!document.Error() && document.RootElement() == nullptr)) {
    return "no root element";
  }
  if (document.Error()) return describeError(document);
  // The input changed between the serializer's reading and this one.
  return "could not be loaded";
}

std::string systemError(int error) { return std::strerror(error); }

}  // namespace

std::string describeFileFailure(const std::string& fileName) {
  struct stat status = {};
  if (::stat(fileName.c_str(), &status) != 0) {
    return errno == ENOENT || errno == ENOTDIR ? "no such file" : systemError(errno);
  }
  if (!S_ISREG(status.st_mode)) return "not a regular file";
  std::ifstream file(fileName, std::ios::binary);
  if (!file) return "cannot be read: " + systemError(errno);
  const std::string content{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  if (file.bad()) return "cannot be read";
  // The serializer reads a file as TinyXML's LoadFile does: up to the first NUL, line ends
  // turned into LF.
  PreparedText text;
  content.copy(text.prepareBuffer(content.size()), content.size());
  text.normalizeLineEnds();
  return describePreparedText(&text);
}

std::string describeTextFailure(const std::string& data) {
  PreparedText text;
  text.assign(data.data(), data.size());
  return describePreparedText(&text);
}

}  // namespace tools
}  // namespace tolv
