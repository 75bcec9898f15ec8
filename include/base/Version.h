#ifndef TOLV_DATA_BASE_VERSION_H
#define TOLV_DATA_BASE_VERSION_H

#include <cstdint>

namespace tolv {

/// Version of an implementation: major, minor and patch.
struct Version {
  std::uint16_t major;  ///< Raised by incompatible changes, once past 0.
  std::uint16_t minor;  ///< Raised by additions; while major is 0, also by incompatible changes.
  std::uint16_t patch;  ///< Raised by fixes.
};

}  // namespace tolv

#endif  // TOLV_DATA_BASE_VERSION_H
