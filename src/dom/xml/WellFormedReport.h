#ifndef TOLV_DATA_SRC_DOM_XML_WELLFORMEDREPORT_H
#define TOLV_DATA_SRC_DOM_XML_WELLFORMEDREPORT_H

#include <tolv/data/dom/xml/LoadReport.h>

#include "tinyxml/TinyXmlReading.h"
#include "wellformed/WellFormedCheck.h"

namespace tolv {
namespace data {
namespace dom {
namespace xml {

/**
 * The report of a load that succeeded, told what the check of the text for XML's rules found:
 * kLoaded becomes kNotWellFormed with the fault's words and place; any other report stays as
 * it is. The place is counted in `written`, the text as the caller wrote it, which `reading`
 * may read as a copy; call before either is released.
 */
LoadReport withWellFormedness(LoadReport report, const WellFormedFault& fault,
                              const TinyXmlReading& reading, const PreparedText& written);

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv

#endif  // TOLV_DATA_SRC_DOM_XML_WELLFORMEDREPORT_H
