#ifndef TOLV_DATA_BASE_VERSION_H
#define TOLV_DATA_BASE_VERSION_H

#include <cstdint>

namespace tolv {

/// Version of an implementation: major, minor and patch.
struct Version {
  std::uint16_t major;
  std::uint16_t minor;
  std::uint16_t patch;
};

}  // namespace tolv

#endif  // TOLV_DATA_BASE_VERSION_H
