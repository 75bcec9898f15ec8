// The global operator new and delete of a test executable, through malloc and free, with
// allocations from a size on that fail on one thread while a FailingAllocations lives.
#include "FailingAllocations.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// 0 while no allocation fails.
thread_local std::size_t failingFrom = 0;
thread_local int failed = 0;

// The count of other threads' allocations; -1 while none fails.
std::atomic<long> otherThreadsFirst{-1};
std::atomic<bool> otherThreadsAfter{false};
std::atomic<long> otherThreadsCount{0};
std::atomic<int> otherThreadsFailed{0};
thread_local bool madeTheCount = false;

bool otherThreadsAllocationFails() {
  const long first = otherThreadsFirst.load();
  if (first < 0 || madeTheCount) return false;
  const long number = otherThreadsCount.fetch_add(1);
  if (number != first && !(otherThreadsAfter.load() && number > first)) return false;
  otherThreadsFailed.fetch_add(1);
  return true;
}

}  // namespace

FailingAllocations::FailingAllocations(std::size_t size) {
  failingFrom = size;
  failed = 0;
}

FailingAllocations::~FailingAllocations() { failingFrom = 0; }

int FailingAllocations::failures() const { return failed; }

FailingAllocationsOfOtherThreads::FailingAllocationsOfOtherThreads(long first, bool andAfter) {
  madeTheCount = true;
  otherThreadsCount = 0;
  otherThreadsFailed = 0;
  otherThreadsAfter = andAfter;
  otherThreadsFirst = first;
}

FailingAllocationsOfOtherThreads::~FailingAllocationsOfOtherThreads() {
  otherThreadsFirst = -1;
  madeTheCount = false;
}

int FailingAllocationsOfOtherThreads::failures() const { return otherThreadsFailed.load(); }

// Each form of the unaligned operator new and delete is replaced, so that no memory is
// allocated by one family and freed by another (which AddressSanitizer reports).
void* operator new(std::size_t size) {
  if (failingFrom != 0 && size >= failingFrom) {
    ++failed;
    throw std::bad_alloc();
  }
  if (otherThreadsAllocationFails()) throw std::bad_alloc();
  void* const memory = std::malloc(size != 0 ? size : 1);
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}

void* operator new[](std::size_t size) { return ::operator new(size); }

void* operator new(std::size_t size, const std::nothrow_t& /*tag*/) noexcept {
  try {
    return ::operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return ::operator new(size, tag);
}

void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t /*size*/) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t /*size*/) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t& /*tag*/) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t& /*tag*/) noexcept { std::free(memory); }
