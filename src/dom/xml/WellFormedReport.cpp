#include "WellFormedReport.h"

#include <utility>

#include "LoadReporting.h"

namespace tolv {
namespace data {
namespace dom {
namespace xml {

// A load that kept content out of the tree says so first: what TinyXML dropped is mostly what
// breaks XML's rules there too, and a text mended of it is checked again when loaded again.
LoadReport withWellFormedness(LoadReport report, const WellFormedFault& fault,
                              const TinyXmlReading& reading) {
  if (!fault.found() || report.status != LoadStatus::kLoaded) return report;
  const TinyXmlReading::Place place = reading.placeOf(fault.offset);
  return makeReport(LoadStatus::kNotWellFormed, fault.description, place.line, place.column);
}

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv
