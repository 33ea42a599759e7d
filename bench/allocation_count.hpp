#pragma once
// Every allocation the benchmark program has made so far: a loop reports its own by the difference.
#include <cstddef>

namespace bench {

std::size_t allocations();

}  // namespace bench
