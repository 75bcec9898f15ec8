#ifndef TOLV_DATA_TESTS_DOM_XML_LOADBOTHWAYS_H
#define TOLV_DATA_TESTS_DOM_XML_LOADBOTHWAYS_H

#include <gtest/gtest.h>

#include <string>

#include <tolv/data/dom/xml/XmlSerializer.h>

#include "TestHelpers.h"

namespace tolv {
namespace data {
namespace dom {
namespace test {

// Loads `bytes` with parseData() and then, from a file, with parse(); `check` runs after each.
template <class Check>
void loadBothWays(const std::string& bytes, Check check) {
  const ScratchDir dir;
  const std::string file = dir.write("input.xml", bytes);
  for (const bool fromFile : {false, true}) {
    SCOPED_TRACE(fromFile ? "parse()" : "parseData()");
    xml::XmlSerializer serializer;
    const bool loaded =
        fromFile ? serializer.parse(file, false) : serializer.parseData(bytes, false);
    check(serializer, loaded);
  }
}

}  // namespace test
}  // namespace dom
}  // namespace data
}  // namespace tolv

#endif  // TOLV_DATA_TESTS_DOM_XML_LOADBOTHWAYS_H
