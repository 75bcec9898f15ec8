#ifndef TOLV_DATA_SRC_DOM_XML_FILEREADING_H
#define TOLV_DATA_SRC_DOM_XML_FILEREADING_H

#include <string>

#include <tolv/data/dom/xml/LoadReport.h>

#include "PreparedText.h"
#include "Transcoding.h"

namespace tolv {
namespace data {
namespace dom {
namespace xml {

/**
 * Reads the file `fileName` into `text` with its line ends normalized, as TinyXML's LoadFile
 * does, but to the file's end whatever size it claims, and up to its first NUL byte. The
 * bytes of a wide encoding are kept as they are, read up to the piece that holds its first
 * NUL character: their line ends are normalized once they are transcoded. Only a regular file is
 * opened. Gives kLoaded, with the text's wide encoding in `encoding` (kNone for an 8-bit
 * text), or why the file could not be read (kNoSuchFile, kNotRegularFile, kUnreadable) with no
 * place.
 */
LoadReport readFile(const std::string& fileName, PreparedText* text, WideEncoding* encoding);

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv

#endif  // TOLV_DATA_SRC_DOM_XML_FILEREADING_H
