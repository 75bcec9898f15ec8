#include "WellFormedReport.h"

#include <utility>

#include "LoadReporting.h"
#include "tinyxml/StampCount.h"

namespace tolv {
namespace data {
namespace dom {
namespace xml {

// A load that kept content out of the tree says so first: what TinyXML dropped is mostly what
// breaks XML's rules there too, and a text mended of it is checked again when loaded again.
// The fault lies in the text as written, which TinyXML may have read as a copy with its
// entities replaced; both are read alike as UTF-8 or byte by byte, from the same offset on.
LoadReport withWellFormedness(LoadReport report, const WellFormedFault& fault,
                              const TinyXmlReading& reading, const PreparedText& written) {
  if (!fault.found() || report.status != LoadStatus::kLoaded) return report;
  StampCount count(written.text(), reading.utf8From());
  count.countTo(fault.offset);
  return makeReport(LoadStatus::kNotWellFormed, fault.description, count.line() + 1,
                    count.column() + 1);
}

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv
