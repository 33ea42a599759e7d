#pragma once
// Every allocation of the benchmark program is counted, so that a loop can report its own.
#include <atomic>
#include <cstddef>

namespace bench {

extern std::atomic<std::size_t> allocations;

}  // namespace bench
