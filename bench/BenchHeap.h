#ifndef TOLV_DATA_BENCH_BENCHHEAP_H
#define TOLV_DATA_BENCH_BENCHHEAP_H

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>

#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
#include <malloc.h>
#define TOLV_DATA_BENCH_HEAP 1
#endif

namespace tolv {
namespace bench {

/// Bytes the C heap hands out right now, small chunks and mapped blocks alike; every
/// allocator here (operator new, malloc) ends there. Zero where glibc cannot tell.
inline std::size_t heapInUse() {
#ifdef TOLV_DATA_BENCH_HEAP
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
#else
  return 0;
#endif
}

/// Name of the counter that holds heap bytes per byte of input (MB per MB).
inline const char* heapCounter() { return "heap_per_byte"; }

/**
 * Loads `input` once with `load`, which returns what holds the document, and records the
 * heap that holder keeps per byte of input. Runs outside the timed loop.
 */
template <class Load>
void recordHeap(benchmark::State& state, std::size_t inputBytes, Load load) {
  const std::size_t before = heapInUse();
  {
    auto holder = load();
    const std::size_t after = heapInUse();
    state.counters[heapCounter()] =
        static_cast<double>(after > before ? after - before : 0) / static_cast<double>(inputBytes);
    benchmark::DoNotOptimize(holder);
  }
}

}  // namespace bench
}  // namespace tolv

#endif  // TOLV_DATA_BENCH_BENCHHEAP_H
