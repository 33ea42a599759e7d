// One headless frame of the town's animals, gulls and carts against the same world without them.
// N animals wander in walled yards on a ground, N gulls circle origins and N / 5 horses pull carts
// round a circle; the second argument keeps one kind only, to show where the time goes.
#include "bench/allocation_counter.hpp"
#include "bench/town_life_scene.hpp"

#include <benchmark/benchmark.h>

#include <string>

namespace {

enum Kinds { all = 0, animals_only = 1, gulls_only = 2, carts_only = 3, none = 4 };

bench_town_life::Life life(int n, int kinds) {
  bench_town_life::Life l;
  if (kinds == all || kinds == animals_only) l.animals = n;
  if (kinds == all || kinds == gulls_only) l.gulls = n;
  if (kinds == all || kinds == carts_only) l.carts = n / 5;
  return l;
}

void BM_AnimalsFrame(benchmark::State& state) {
  bench_town_life::TownLife scene;
  scene.frame_time = 0.02f;
  std::string error;
  if (!scene.open(life(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))), error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  const std::size_t before = bench_support::allocation_count();
  for (auto _ : state) scene.frame();
  state.counters["allocs/frame"] =
      static_cast<double>(bench_support::allocation_count() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_AnimalsFrame)
    ->ArgNames({"n", "kinds"})
    ->Args({100, none})
    ->Args({50, all})
    ->Args({100, all})
    ->Args({200, all})
    ->Args({100, animals_only})
    ->Args({100, gulls_only})
    ->Args({100, carts_only})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
