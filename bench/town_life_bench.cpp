// Headless frames of one world of town life, against the same world without it (BM_EmptyFrame): spline walkers
// set on the ground by their rays, wandering animals, gulls and carts. The walkers are articulated figures (six
// boxes) walking on an animator; the walkers-only variants take parts away to show where their time goes: the
// animation, and the ground rays as well.
#include "bench/allocation_counter.hpp"
#include "bench/town_life_scene.hpp"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using bench_town_life::Life;

void run(benchmark::State& state, const Life& life) {
  bench_town_life::TownLife scene;
  std::string error;
  if (!scene.open(life, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  const std::size_t before = bench_support::allocation_count();
  for (auto _ : state) scene.frame();
  state.counters["allocs/frame"] =
      static_cast<double>(bench_support::allocation_count() - before) / static_cast<double>(state.iterations());
  state.counters["walkers"] = life.walkers.count;
  state.counters["shown"] = scene.visible_walkers();
}

void BM_EmptyFrame(benchmark::State& state) { run(state, {}); }
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

// The whole town life: N walkers, 100 animals, 100 gulls and 20 carts.
void BM_TownLifeFrame(benchmark::State& state) { run(state, {{static_cast<int>(state.range(0))}, 100, 100, 20}); }
BENCHMARK(BM_TownLifeFrame)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_WalkersFrame(benchmark::State& state) { run(state, {{static_cast<int>(state.range(0))}}); }
BENCHMARK(BM_WalkersFrame)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_WalkersFrameNoAnimation(benchmark::State& state) {
  run(state, {{static_cast<int>(state.range(0)), false, true}});
}
BENCHMARK(BM_WalkersFrameNoAnimation)->Arg(500)->Unit(benchmark::kMicrosecond);

void BM_WalkersFrameNoAnimationNoRays(benchmark::State& state) {
  run(state, {{static_cast<int>(state.range(0)), false, false}});
}
BENCHMARK(BM_WalkersFrameNoAnimationNoRays)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace
