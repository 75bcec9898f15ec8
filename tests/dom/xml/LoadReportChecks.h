#ifndef TOLV_DATA_TESTS_DOM_XML_LOADREPORTCHECKS_H
#define TOLV_DATA_TESTS_DOM_XML_LOADREPORTCHECKS_H

// What the tables of load reports hold a report and a status against.
#include <gtest/gtest.h>

#include <string>

#include <tolv/data/dom/xml/LoadReport.h>

namespace tolv {
namespace data {
namespace dom {
namespace test {

inline void expectReport(const xml::LoadReport& got, xml::LoadStatus status,
                         const std::string& description, int line, int column) {
  EXPECT_EQ(static_cast<int>(got.status), static_cast<int>(status));
  EXPECT_EQ(got.description, description);
  EXPECT_EQ(got.line, line);
  EXPECT_EQ(got.column, column);
}

inline bool succeeds(xml::LoadStatus status) {
  return status == xml::LoadStatus::kLoaded || status == xml::LoadStatus::kLoadedPartly ||
         status == xml::LoadStatus::kNotWellFormed;
}

}  // namespace test
}  // namespace dom
}  // namespace data
}  // namespace tolv

#endif  // TOLV_DATA_TESTS_DOM_XML_LOADREPORTCHECKS_H
