#ifndef TOLV_DATA_TESTS_FAILINGALLOCATIONS_H
#define TOLV_DATA_TESTS_FAILINGALLOCATIONS_H

#include <cstddef>

/**
 * While it lives, every allocation through the global operator new of `size` bytes or more
 * on the thread that made it throws std::bad_alloc, and is counted. A test executable that
 * uses it links FailingAllocations.cpp, which replaces operator new and delete.
 */
class FailingAllocations {
 public:
  explicit FailingAllocations(std::size_t size);
  FailingAllocations(const FailingAllocations&) = delete;
  FailingAllocations& operator=(const FailingAllocations&) = delete;
  ~FailingAllocations();

  /// The allocations that failed so far.
  int failures() const;
};

/**
 * While it lives, the allocations through the global operator new on every thread but the one
 * that made it are counted from 0: the allocation numbered `first` throws std::bad_alloc, and
 * with `andAfter` so does every one after it. Made to fail at each number in turn, it reaches
 * every allocation of the other threads' work; once failures() stays 0 there are no more.
 */
class FailingAllocationsOfOtherThreads {
 public:
  FailingAllocationsOfOtherThreads(long first, bool andAfter);
  FailingAllocationsOfOtherThreads(const FailingAllocationsOfOtherThreads&) = delete;
  FailingAllocationsOfOtherThreads& operator=(const FailingAllocationsOfOtherThreads&) = delete;
  ~FailingAllocationsOfOtherThreads();

  /// The allocations that failed so far.
  int failures() const;
};

#endif  // TOLV_DATA_TESTS_FAILINGALLOCATIONS_H
