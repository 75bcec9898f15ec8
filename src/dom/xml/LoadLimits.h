#ifndef TOLV_DATA_SRC_DOM_XML_LOADLIMITS_H
#define TOLV_DATA_SRC_DOM_XML_LOADLIMITS_H

#include <limits>

namespace tolv {
namespace data {
namespace dom {
namespace xml {

// The limits a load holds a text to, for the steps of a load and its reports. XmlSerializer
// publishes them to clients as kMaxDepth, kMaxAttributes and kMaxLineOrColumn, where their
// reasons are given; XmlSerializer.cpp checks that the two agree.
struct LoadLimits {
  static constexpr int kMaxDepth = 512;
  static constexpr int kMaxAttributes = 1024;
  static constexpr int kMaxLineOrColumn = std::numeric_limits<int>::max();
};

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv

#endif  // TOLV_DATA_SRC_DOM_XML_LOADLIMITS_H
