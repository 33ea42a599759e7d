// A frame of 10,000 components that each find the input and physics services in their update, as
// controllers and detectors do, against the same components holding the services from their start;
// and a headless world with the player's services made and torn down, as every test fixture and
// scene fuzz run does.
#include "engine/input/input.hpp"
#include "engine/physics/physics.hpp"
#include "engine/scene/world.hpp"
#include "engine/services.hpp"

#include <benchmark/benchmark.h>

namespace {

class Finder : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<Finder>&) {}
  void on_start() override {
    input = world().find_service<engine::Input>();
    physics = world().find_service<engine::PhysicsWorld>();
  }
  void on_update() override {
    if (cached) {
      benchmark::DoNotOptimize(input);
      benchmark::DoNotOptimize(physics);
    } else {
      benchmark::DoNotOptimize(world().find_service<engine::Input>());
      benchmark::DoNotOptimize(world().find_service<engine::PhysicsWorld>());
    }
  }
  bool cached = false;
  engine::Input* input = nullptr;
  engine::PhysicsWorld* physics = nullptr;
};

constexpr int finder_count = 10000;

void run_lookups(benchmark::State& state, bool cached) {
  engine::register_type<Finder>("BenchFinder");
  engine::World world;
  world.log.set_stderr(false);
  engine::install_services(world, {});
  for (int i = 0; i < finder_count; ++i) world.create_object("f").add_component<Finder>().cached = cached;
  world.frame(0.02f);
  for (auto _ : state) world.frame(0.02f);
  state.SetItemsProcessed(state.iterations() * finder_count);
}

void BM_FindServicesPerUpdate(benchmark::State& state) { run_lookups(state, false); }
BENCHMARK(BM_FindServicesPerUpdate);

void BM_HeldServicesBaseline(benchmark::State& state) { run_lookups(state, true); }
BENCHMARK(BM_HeldServicesBaseline);

void BM_HeadlessWorldWithServices(benchmark::State& state) {
  for (auto _ : state) {
    engine::World world;
    world.log.set_stderr(false);
    benchmark::DoNotOptimize(engine::install_services(world, {}).physics);
  }
}
BENCHMARK(BM_HeadlessWorldWithServices)->Unit(benchmark::kMicrosecond);

}  // namespace
