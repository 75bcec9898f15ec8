#ifndef TOLV_DATA_BASE_VECTOR_H
#define TOLV_DATA_BASE_VECTOR_H

#include <vector>

namespace tolv {

/// Growable contiguous sequence.
template <class T>
using Vector = std::vector<T>;

}  // namespace tolv

#endif  // TOLV_DATA_BASE_VECTOR_H
