// Frame time of the demo harbour rendered offscreen at 1280 x 720: as it ships, with passes never
// enabled (for the breakdown against BM_OsgFloorFrame's), and the cost of the ocean's planar reflection
// and of the sun flare's occlusion camera, each switched as the options window switches it, and the
// town life. Targets: the reflection at most 1.6 x the frame without it; the occlusion camera under
// 3 % of a frame; the town life at most 1.3 x.
#include "bench/harbour.hpp"
#include "engine/render/osg_renderer.hpp"
#include "engine/render/render_model.hpp"
#include "engine/scene/world.hpp"
#include "town/environment/sun_flare_occlusion_handler.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include <time.h>

namespace {

using namespace engine;

using bench_harbour::frame_time;
using bench_harbour::Pass;

bool open_harbour(World& world, benchmark::State& state, unsigned passes = Pass::all) {
  return bench_harbour::open(world, state, passes);
}

void BM_HarbourFrame(benchmark::State& state) {
  World world;
  if (!open_harbour(world, state)) return;
  for (auto _ : state) world.frame(frame_time);
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HarbourFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// Every pass; then without the mirror, the shadow map, the occlusion camera; then the main view alone.
void BM_HarbourFramePasses(benchmark::State& state) {
  World world;
  if (!open_harbour(world, state, static_cast<unsigned>(state.range(0)))) return;
  for (auto _ : state) world.frame(frame_time);
}
BENCHMARK(BM_HarbourFramePasses)
    ->ArgName("passes")
    ->Arg(Pass::all)
    ->Arg(Pass::all & ~Pass::mirror)
    ->Arg(Pass::all & ~Pass::shadow)
    ->Arg(Pass::all & ~Pass::occlusion)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);

// Processor time of the whole process: the renderer's worker threads included, other processes not.
double cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double median(std::vector<double>& v) {
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

// Frames alternate in short blocks with the feature on and off, so that other work on the shared
// machine weighs on both alike; the first frames after each switch settle it and are not counted.
// Medians of the blocks' ratios resist the bursts of that other work; the processor time of the
// process (rendering threads included) is the steadier of the two measures.
template <class Switch>
void paired(benchmark::State& state, World& world, Switch&& set) {
  constexpr int settle = 2;
  constexpr int counted = 5;
  using clock = std::chrono::steady_clock;
  std::vector<double> wall_ratios, cpu_ratios;
  double seconds[2] = {0.0, 0.0};
  for (auto _ : state) {
    double wall[2] = {0.0, 0.0}, cpu[2] = {0.0, 0.0};
    for (int on = 1; on >= 0; --on) {
      set(on == 1);
      for (int i = 0; i < settle; ++i) world.frame(frame_time);
      const auto start = clock::now();
      const double cpu_start = cpu_seconds();
      for (int i = 0; i < counted; ++i) world.frame(frame_time);
      cpu[on] = cpu_seconds() - cpu_start;
      wall[on] = std::chrono::duration<double>(clock::now() - start).count();
      seconds[on] += wall[on];
    }
    wall_ratios.push_back(wall[1] / wall[0]);
    cpu_ratios.push_back(cpu[1] / cpu[0]);
  }
  if (wall_ratios.empty()) return;
  const double frames = static_cast<double>(state.iterations()) * counted;
  state.counters["on_ms"] = seconds[1] / frames * 1e3;
  state.counters["off_ms"] = seconds[0] / frames * 1e3;
  state.counters["wall_on_over_off"] = median(wall_ratios);
  state.counters["cpu_on_over_off"] = median(cpu_ratios);
  state.counters["cpu_share_%"] = (1.0 - 1.0 / median(cpu_ratios)) * 100.0;
}

// The effect switched by its message, as the options window does.
void by_message(benchmark::State& state, const char* object, const char* message) {
  World world;
  if (!open_harbour(world, state)) return;
  SceneObject* target = world.find_path(object, true);
  if (!target) {
    state.SkipWithError("no object to switch in the harbour");
    return;
  }
  paired(state, world, [&](bool on) { world.send(*target, message, Value(on), Require::yes); });
}

void BM_OceanReflection(benchmark::State& state) { by_message(state, "/ocean", "set_ocean_mirror"); }
BENCHMARK(BM_OceanReflection)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(15.0);

// The whole glare: occlusion camera and both flare sprites.
void BM_SunFlareMode(benchmark::State& state) { by_message(state, "/observer/cam/glare", "set_sun_flare_mode"); }
BENCHMARK(BM_SunFlareMode)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(15.0);

// The shadow map's pass, switched for the whole scene.
void BM_ShadowMap(benchmark::State& state) {
  World world;
  if (!open_harbour(world, state)) return;
  paired(state, world, [&](bool on) { world.singleton<RenderSettings>().shadows_enabled = on; });
}
BENCHMARK(BM_ShadowMap)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(15.0);

// The occlusion camera alone, the sprites kept.
void BM_FlareOcclusionCamera(benchmark::State& state) {
  World world;
  if (!open_harbour(world, state)) return;
  SceneObject* glare = world.find_path("/observer/cam/glare", true);
  auto* handler = glare ? glare->get_component<town::sun_flare_occlusion_handler>() : nullptr;
  Camera* camera = handler ? handler->occlusion_camera() : nullptr;
  if (!camera) {
    state.SkipWithError("no occlusion camera in the harbour");
    return;
  }
  paired(state, world, [&](bool on) { camera->set_enabled(on); });
}
BENCHMARK(BM_FlareOcclusionCamera)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(15.0);

// The harbour's town life (walkers, figures, motions, flames and sparks) against the harbour without it.
// Target: at most 1.3 x the frame without it.
void BM_HarbourTownLife(benchmark::State& state) {
  World world;
  if (!open_harbour(world, state)) return;
  SceneObject* life = world.find_path("/town_life", true);
  if (!life) {
    state.SkipWithError("no town life in the harbour");
    return;
  }
  paired(state, world, [&](bool on) { life->set_active(on); });
}
BENCHMARK(BM_HarbourTownLife)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(15.0);

// Static renderers merged per material against the same renderers drawn one by one, switched in one world.
void BM_StaticMerge(benchmark::State& state) {
  World world;
  if (!open_harbour(world, state)) return;
  std::vector<SceneObject*> flagged;
  world.for_each_object([&](const SceneObject& o) {
    if (o.is_static) flagged.push_back(const_cast<SceneObject*>(&o));
  });
  const auto draws = [&] {
    const OsgRenderer::Counts c = world.find_service<OsgRenderer>()->counts();
    return static_cast<double>(c.renderers - c.merged_renderers + c.static_batches);
  };
  state.counters["draws_merged"] = draws();
  paired(state, world, [&](bool on) {
    for (SceneObject* o : flagged) o->is_static = on;
  });
  world.frame(frame_time);
  state.counters["draws_apart"] = draws();
  state.counters["static_objects"] = static_cast<double>(flagged.size());
}
BENCHMARK(BM_StaticMerge)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(15.0);

// Hiding and showing a group of 10 renderers among many registered ones: the registry's cost must not
// grow with the count.
void BM_RendererGroupToggle(benchmark::State& state) {
  register_render_types();
  World world;
  std::vector<MeshRenderer*> all;
  for (int64_t i = 0; i < state.range(0); ++i) {
    all.push_back(&world.create_object("r").add_component<MeshRenderer>());
  }
  const std::size_t middle = all.size() / 2;
  for (auto _ : state) {
    for (bool on : {false, true}) {
      for (std::size_t i = middle; i < middle + 10; ++i) all[i]->set_enabled(on);
    }
  }
  state.counters["registered"] = static_cast<double>(world.singleton<RenderRegistry>().renderers.size());
}
BENCHMARK(BM_RendererGroupToggle)->Arg(3000)->Arg(30000)->Unit(benchmark::kMicrosecond);

}  // namespace
