// Border extraction of flat zone meshes, by the hash of edges and by the quadratic scan it
// replaced, and the per-step volume approach of 50 occupied zones with its allocations counted.
#include "allocation_counter.hpp"
#include "engine/audio/audio.hpp"
#include "engine/audio/register.hpp"
#include "engine/render/register.hpp"
#include "engine/render/render_model.hpp"
#include "engine/scene/world.hpp"
#include "town/audio/AudioZoneEngine.hpp"
#include "town/audio/register.hpp"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// The triangles of a flat grid of `cells` × `cells` quads whose cells share their corners.
std::vector<std::uint32_t> grid_triangles(int cells) {
  std::vector<std::uint32_t> t;
  t.reserve(static_cast<std::size_t>(cells) * cells * 6);
  const auto at = [cells](int i, int j) { return static_cast<std::uint32_t>(i * (cells + 1) + j); };
  for (int i = 0; i < cells; ++i) {
    for (int j = 0; j < cells; ++j)
      t.insert(t.end(), {at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i, j), at(i + 1, j + 1), at(i + 1, j)});
  }
  return t;
}

void BM_BorderByHash(benchmark::State& state) {
  const auto tris = grid_triangles(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(town::border_edges(tris));
  state.counters["triangles"] = static_cast<double>(tris.size() / 3);
  state.SetComplexityN(static_cast<std::int64_t>(tris.size() / 3));
}
// 224² cells: 100,352 triangles.
BENCHMARK(BM_BorderByHash)->Arg(10)->Arg(20)->Arg(40)->Arg(224)->Unit(benchmark::kMicrosecond)->Complexity();

void BM_BorderByScan(benchmark::State& state) {
  const auto tris = grid_triangles(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(town::border_edges_by_scan(tris));
  state.counters["triangles"] = static_cast<double>(tris.size() / 3);
  state.SetComplexityN(static_cast<std::int64_t>(tris.size() / 3));
}
BENCHMARK(BM_BorderByScan)->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMicrosecond)->Complexity();

void BM_ZoneApproach50(benchmark::State& state) {
  engine::register_render_types();
  engine::register_audio_types();
  town::register_audio_types();
  engine::World world;
  world.log.set_stderr(false);
  world.add_service<engine::AudioService>();
  world.create_object("cam").add_component<engine::Camera>().main = true;
  std::vector<engine::SceneObject*> zones;
  for (int i = 0; i < 50; ++i) {
    engine::SceneObject& o = world.create_object("zone");
    auto& z = o.add_component<town::AudioZoneEngine>();
    z.border_edge = {{{-100, 0, 0}, {100, 0, 0}}};
    // A slow approach keeps every zone moving toward its target for the whole run.
    z.sound_variation_speed = 1e-6f;
    z.on_body_entered({});
    zones.push_back(&o);
  }
  const engine::NameId stays = engine::intern("on_body_stays");
  const engine::Value body{engine::ObjectRef{}};
  const std::size_t before = bench_support::allocation_count();
  for (auto _ : state) {
    for (engine::SceneObject* z : zones) world.send(*z, stays, body);
  }
  state.counters["allocs/iter"] =
      static_cast<double>(bench_support::allocation_count() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ZoneApproach50);

}  // namespace
