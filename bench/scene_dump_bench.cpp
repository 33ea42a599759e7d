// The state dump of 256 objects nested as deep as a scene may nest them, against the same number of
// top-level objects: the time per object should not grow with the depth.
#include "engine/scene/scene_file.hpp"
#include "engine/scene/world.hpp"

#include <benchmark/benchmark.h>

namespace {

constexpr int object_count = 256;

void fill(engine::World& world, bool nested) {
  world.log.set_stderr(false);
  engine::SceneObject* parent = nullptr;
  for (int i = 0; i < object_count; ++i) {
    engine::SceneObject& o = world.create_object("n", parent);
    o.set_local_position(engine::Vec3(1.0f, 0.0f, 0.0f));
    if (nested) parent = &o;
  }
}

void BM_DumpFlat(benchmark::State& state) {
  engine::World world;
  fill(world, false);
  for (auto _ : state) benchmark::DoNotOptimize(engine::dump_state(world));
  state.SetItemsProcessed(state.iterations() * object_count);
}
BENCHMARK(BM_DumpFlat);

void BM_DumpNested(benchmark::State& state) {
  engine::World world;
  fill(world, true);
  for (auto _ : state) benchmark::DoNotOptimize(engine::dump_state(world));
  state.SetItemsProcessed(state.iterations() * object_count);
}
BENCHMARK(BM_DumpNested);

}  // namespace
