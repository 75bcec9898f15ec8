#ifndef TOLV_DATA_BASE_SHAREDPTR_H
#define TOLV_DATA_BASE_SHAREDPTR_H

#include <boost/shared_ptr.hpp>

namespace tolv {

/**
 * Shared handle with an atomic use count.
 *
 * The control block deletes the object through the type of the raw pointer the first handle
 * was made from, so a `SharedPtr<Derived>` converted to `SharedPtr<Base>` still deletes a
 * `Derived`, even when `Base` has no virtual destructor.
 */
template <class T>
using SharedPtr = boost::shared_ptr<T>;

}  // namespace tolv

#endif  // TOLV_DATA_BASE_SHAREDPTR_H
