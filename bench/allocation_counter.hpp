#pragma once
// Every allocation of the benchmark program is counted, so that a loop can report its own.
#include <cstddef>

namespace bench_support {

std::size_t allocation_count();

}  // namespace bench_support
