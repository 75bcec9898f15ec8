#ifndef TOLV_DATA_TOOLS_CHECK_H
#define TOLV_DATA_TOOLS_CHECK_H

#include <cstddef>
#include <ostream>

#include "Options.h"

namespace tolv {
namespace tools {

/**
 * Runs --check: loads each of `options.inputs` and, for a directory, every file below it
 * whose name ends in .xml in any case (the entries of each directory in byte-wise name
 * order, depth first; symbolic links to directories are not followed), "-" from standard
 * input. A directory that cannot be opened or read to its end is a failure of its own.
 *
 * What it checks is that the library loads each document, that is, that TinyXML reads it
 * within the library's limits. TinyXML is more lenient than XML's well-formedness: it takes
 * unquoted attribute values, a bare &, content after the root element and more (the README
 * lists what); the load report names such a text as not well-formed, and that is a warning.
 *
 * The loads run on `options.jobs` threads (one per core for 0), one serializer each, while
 * the directories are still being walked. Writes one line to `errors` per failure, warning
 * or --stats line, in input order whatever the threads did, then the summary
 * "N documents, M failed" to `out`. Answers the number of failures, directories included.
 */
std::size_t checkDocuments(const Options& options, std::ostream& out, std::ostream& errors);

}  // namespace tools
}  // namespace tolv

#endif  // TOLV_DATA_TOOLS_CHECK_H
