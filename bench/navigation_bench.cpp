// Navigation: the mesh of each demo zone built from all its still colliders, and one crowd update of
// 100 agents walking between random points of a street of houses, against the same 100 objects moved
// straight toward their points (the object writes alone, without the crowd's steering).
#include "engine/assets/assets.hpp"
#include "engine/navigation/navigation.hpp"
#include "engine/physics/colliders.hpp"
#include "engine/scene/scene_file.hpp"
#include "engine/scene/world.hpp"
#include "engine/services.hpp"
#include "town/register.hpp"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using engine::Vec3;

void open(engine::World& world) {
  town::register_all_types();
  world.log.set_stderr(false);
  engine::install_services(world, {});
}

void BM_NavMeshBuildZone(benchmark::State& state, const char* zone) {
  engine::World world;
  open(world);
  const std::filesystem::path content = TOWN_CONTENT_DIR;
  world.singleton<engine::Assets>().set_root(content);
  world.scenes.add_folder(content / "zones");
  // Returning before the loop is entered ends the run with the message as its result.
  if (!engine::load_zone(world, zone)) return state.SkipWithError("the zone does not load");
  world.frame(0.02f);
  auto& nav = *world.find_service<engine::NavigationService>();
  std::string error;
  for (auto _ : state) {
    // The whole mesh is built anew on every pass. A failed build reports its error and leaves the
    // loop, so the counter below describes the last successful build.
    if (!nav.build(world, ~0u, {}, error)) return state.SkipWithError(error.c_str());
  }
  state.counters["polygons"] = nav.polygon_count();
}
BENCHMARK_CAPTURE(BM_NavMeshBuildZone, harbour, "harbour")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_NavMeshBuildZone, town_gate, "town_gate")->Unit(benchmark::kMillisecond);

// Entry i of `agents` and of `targets` belong to the same walker. The agents are components of
// objects in `world`, so the pointers are only borrowed and hold while those objects exist.
struct Street {
  engine::World world;
  std::vector<engine::NavMeshAgent*> agents;
  std::vector<Vec3> targets;

  Street() {
    open(world);
    // The slab is 0.2 thick and centred at -0.1, which puts its top at y = 0, where the houses
    // stand.
    box({0, -0.1f, 0}, {60, 0.2f, 60});
    for (int x = -1; x <= 1; ++x) {
      // House centres lie 18 apart and houses are 6 wide, leaving streets of 12. The outer walls
      // end at 21, 9 short of the slab's edge at 30.
      for (int z = -1; z <= 1; ++z) box({x * 18.0f, 1.5f, z * 18.0f}, {6, 3, 6});
    }
    world.create_object("navigation").add_component<engine::NavMeshSurface>();
    world.frame(0.02f);
    auto& nav = *world.find_service<engine::NavigationService>();
    // A fixed seed gives both benchmarks the same starts and targets, as each builds its own
    // Street.
    world.random.seed(5);
    for (int i = 0; i < 100; ++i) {
      Vec3 at, to;
      nav.random_point(world.random, at);
      nav.random_point(world.random, to);
      engine::SceneObject& o = world.create_object("walker");
      o.set_position(at);
      agents.push_back(&o.add_component<engine::NavMeshAgent>());
      agents.back()->obstacle_avoidance = engine::ObstacleAvoidance::medium;
      agents.back()->refresh();
      agents.back()->set_destination(to);
      targets.push_back(to);
    }
  }

  // The size is written after the collider has been added, hence the refresh.
  void box(Vec3 centre, Vec3 size) {
    engine::SceneObject& o = world.create_object("box");
    o.set_position(centre);
    auto& c = o.add_component<engine::BoxCollider>();
    c.size = size;
    c.refresh();
  }
};

void BM_CrowdUpdate100(benchmark::State& state) {
  Street s;
  auto& nav = *s.world.find_service<engine::NavigationService>();
  // The loop calls the navigation service directly instead of running a world frame, so the time
  // step is set by hand.
  s.world.time.delta_time = 0.02f;
  for (auto _ : state) nav.animate(s.world);
}
BENCHMARK(BM_CrowdUpdate100)->Unit(benchmark::kMicrosecond);

void BM_AgentsMovedStraight100(benchmark::State& state) {
  Street s;
  for (auto _ : state) {
    for (std::size_t i = 0; i < s.agents.size(); ++i) {
      engine::SceneObject& o = s.agents[i]->game_object();
      const Vec3 d = s.targets[i] - o.position();
      const float len = glm::length(d);
      // A step is 0.07, or 3.5 units per second at 0.02 s a frame. Within that distance the object
      // is put on its target, which prevents overshoot and a division by zero at length 0. Arrived
      // objects are still written, so each pass keeps 100 writes.
      o.set_position(len > 0.07f ? o.position() + d * (0.07f / len) : s.targets[i]);
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_AgentsMovedStraight100)->Unit(benchmark::kMicrosecond);

}  // namespace
