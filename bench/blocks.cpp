/*
 * Reads the processor clocks and gathers timed blocks into sums and ratios for the benchmarks to
 * report.
 */
#include "bench/blocks.hpp"

#include <algorithm>

#include <time.h>

namespace bench_blocks {
namespace {

double seconds_of(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace

double process_cpu_seconds() { return seconds_of(CLOCK_PROCESS_CPUTIME_ID); }
double thread_cpu_seconds() { return seconds_of(CLOCK_THREAD_CPUTIME_ID); }

// Works on its own copy, which nth_element reorders. v must not be empty; an even count gives the
// upper middle value, 3 for {1, 2, 3, 4}.
double median(std::vector<double> v) {
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

// A ratio of 1.25 gives 20: a fifth of the time with the feature on is its cost.
double share(double on_over_off) { return (1.0 - 1.0 / on_over_off) * 100.0; }

void Alternation::add(const Block& side0, const Block& side1) {
  const Block* sides[2] = {&side0, &side1};
  for (int i = 0; i < 2; ++i) {
    sum[i].wall += sides[i]->wall;
    sum[i].cpu += sides[i]->cpu;
    sum[i].main += sides[i]->main;
  }
  wall_ratios.push_back(side1.wall / side0.wall);
  cpu_ratios.push_back(side1.cpu / side0.cpu);
  main_ratios.push_back(side1.main / side0.main);
}

}  // namespace bench_blocks
