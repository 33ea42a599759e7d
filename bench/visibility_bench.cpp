// 300 distance groups of 20 children each on their periodic tasks, in frames of a camera walking through
// them, against the same world without the groups; the groups' frames count their allocations and the
// tests they run. Headless frames time the groups' own cost; drawn ones (offscreen) what it is beside a
// frame's drawing, which the groups spare where they hide.
#include "bench/allocation_counter.hpp"
#include "engine/assets/assets.hpp"
#include "engine/render/render_model.hpp"
#include "engine/scene/world.hpp"
#include "engine/services.hpp"
#include "town/register.hpp"
#include "town/visibility/distance_visibility.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int groups = 300;
constexpr int children = 20;
constexpr int row = 20;             // groups to a row of the grid
constexpr float spacing = 12.0f;    // between groups
constexpr float walk_speed = 4.0f;  // units per second, across the grid and back

struct GroupedTown {
  std::unique_ptr<engine::World> world;
  engine::SceneObject* camera = nullptr;
};

GroupedTown build(bool with_groups, bool drawn = false) {
  town::register_all_types();
  GroupedTown t;
  t.world = std::make_unique<engine::World>();
  engine::World& w = *t.world;
  w.log.set_stderr(false);
  w.singleton<engine::Assets>().set_root(TOWN_CONTENT_DIR);
  engine::ServiceOptions options;
  if (drawn) {
    options.picture = engine::Picture::offscreen;
    options.width = 640;
    options.height = 360;
  }
  if (drawn && !engine::install_services(w, options).picture) return {};
  if (!drawn) engine::install_services(w, options);
  w.create_object("App_control_and_GUI").add_component<town::global_settings_script>();
  t.camera = &w.create_object("cam");
  t.camera->add_component<engine::Camera>().main = true;
  for (int g = 0; g < groups; ++g) {
    engine::SceneObject& root = w.create_object("group_" + std::to_string(g));
    root.set_position({spacing * static_cast<float>(g % row), 0.0f, spacing * static_cast<float>(g / row)});
    for (int c = 0; c < children; ++c) {
      engine::SceneObject& child = w.create_object("prop_" + std::to_string(c), &root);
      child.set_local_position({0.2f * static_cast<float>(c), 0.0f, 0.0f});
      auto& renderer = child.add_component<engine::MeshRenderer>();
      renderer.mesh = "meshes/cube.obj";
      renderer.material_name = "brick";
    }
    if (with_groups) root.add_component<town::too_far_to_display>().fade_end = 30.0f;
  }
  return t;
}

// One frame of the walk: the camera goes along the grid's diagonal and back.
void walk(GroupedTown& t, int frame) {
  constexpr float dt = 1.0f / 60.0f;
  const float across = spacing * static_cast<float>(row);
  const float s = std::fmod(walk_speed * dt * static_cast<float>(frame), 2.0f * across);
  const float x = s < across ? s : 2.0f * across - s;
  t.camera->set_position({x, 1.7f, x * 0.7f});
  t.world->frame(dt);
}

// The tests the groups run in a frame, over a stretch of the walk after the timed one: each test stores the
// camera's distance, which changes at every step of the walk.
double tests_per_frame(GroupedTown& t, int& frame) {
  constexpr int stretch = 600;
  std::vector<const town::too_far_to_display*> tested;
  for (int g = 0; g < groups; ++g) {
    const engine::SceneObject* root = t.world->find("group_" + std::to_string(g));
    if (const auto* c = root ? root->get_component<town::too_far_to_display>() : nullptr) tested.push_back(c);
  }
  std::vector<float> last(tested.size());
  int tests = 0;
  for (int f = 0; f < stretch; ++f) {
    for (std::size_t i = 0; i < tested.size(); ++i) last[i] = tested[i]->distance_vectorielle;
    walk(t, frame++);
    for (std::size_t i = 0; i < tested.size(); ++i) tests += last[i] != tested[i]->distance_vectorielle ? 1 : 0;
  }
  return static_cast<double>(tests) / stretch;
}

void run_groups(benchmark::State& state, bool with_groups, bool drawn = false) {
  GroupedTown t = build(with_groups, drawn);
  if (!t.world) {
    state.SkipWithError("no GL context");
    return;
  }
  int frame = 0;
  for (; frame < 120; ++frame) walk(t, frame);  // set-up done, every group tested at least once
  const std::size_t before = bench_support::allocation_count();
  for (auto _ : state) walk(t, frame++);
  state.counters["allocs/frame"] =
      static_cast<double>(bench_support::allocation_count() - before) / static_cast<double>(state.iterations());
  if (with_groups) state.counters["tests/frame"] = tests_per_frame(t, frame);
}

void BM_DistanceGroups300(benchmark::State& state) { run_groups(state, true); }
BENCHMARK(BM_DistanceGroups300)->Unit(benchmark::kMicrosecond);

void BM_DistanceGroups300Still(benchmark::State& state) {
  GroupedTown t = build(true);
  for (int f = 0; f < 120; ++f) t.world->frame(1.0f / 60.0f);
  for (auto _ : state) t.world->frame(1.0f / 60.0f);
}
BENCHMARK(BM_DistanceGroups300Still)->Unit(benchmark::kMicrosecond);

void BM_DistanceGroups300Baseline(benchmark::State& state) { run_groups(state, false); }
BENCHMARK(BM_DistanceGroups300Baseline)->Unit(benchmark::kMicrosecond);

void BM_DistanceGroups300Drawn(benchmark::State& state) { run_groups(state, true, true); }
BENCHMARK(BM_DistanceGroups300Drawn)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void BM_DistanceGroups300DrawnBaseline(benchmark::State& state) { run_groups(state, false, true); }
BENCHMARK(BM_DistanceGroups300DrawnBaseline)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace
