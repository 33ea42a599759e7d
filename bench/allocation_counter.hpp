#pragma once
// Every allocation of the benchmark program is counted, so that a loop can report its own.
#include <atomic>
#include <cstddef>

namespace bench_support {

extern std::atomic<std::size_t> allocations;

}  // namespace bench_support
