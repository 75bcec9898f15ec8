#include "WellFormedReport.h"

#include <string>
#include <utility>

#include "LoadReporting.h"

namespace tolv {
namespace data {
namespace dom {
namespace xml {

LoadReport withWellFormedness(LoadReport report, const WellFormedFault& fault,
                              const TinyXmlReading& reading) {
  if (!fault.found()) return report;
  const TinyXmlReading::Place place = reading.placeOf(fault.offset);
  if (report.status == LoadStatus::kLoaded) {
    return makeReport(LoadStatus::kNotWellFormed, fault.description, place.line, place.column);
  }
  if (report.status != LoadStatus::kLoadedPartly) return report;
  report.description += "; the text is not well-formed XML either: " + fault.description;
  // The place goes with the words where it is not the report's own.
  const LoadReport placed = makeReport(report.status, {}, place.line, place.column);
  if (placed.line != report.line || placed.column != report.column) {
    report.description += " (line " + std::to_string(place.line) + ", column " +
                          std::to_string(place.column) + ")";
  }
  return report;
}

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv
