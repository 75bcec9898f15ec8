#ifndef TOLV_DATA_TESTS_DOM_XML_TINYXML_MEASUREDTEXT_H
#define TOLV_DATA_TESTS_DOM_XML_TINYXML_MEASUREDTEXT_H

#include <tinyxml.h>

#include <string>

#include "PreparedText.h"
#include "tinyxml/TinyXmlReading.h"

namespace tolv {
namespace data {
namespace dom {
namespace xml {
namespace test {

// Limits small enough that short texts reach and pass them.
constexpr int kDepth = 4;
constexpr int kAttributes = 3;

// A text and TinyXML's reading of it, measured.
struct Measured {
  explicit Measured(const std::string& xml, int maxDepth = kDepth,
                    int maxAttributes = kAttributes) {
    text.assign(xml.data(), xml.size());
    verdict = reading.measure(maxDepth, maxAttributes);
  }
  // How the serializer has TinyXML read the text.
  TiXmlEncoding encoding() const {
    return reading.readsUtf8() ? TIXML_ENCODING_UTF8 : TIXML_DEFAULT_ENCODING;
  }

  PreparedText text;
  TinyXmlReading reading{&text};
  WalkVerdict verdict = WalkVerdict::kReady;
};

}  // namespace test
}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv

#endif  // TOLV_DATA_TESTS_DOM_XML_TINYXML_MEASUREDTEXT_H
