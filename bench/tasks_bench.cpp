// Deactivating an object among many others that run tasks: the cost must not grow with their number.
#include "engine/scene/world.hpp"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

class Waiter : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<Waiter>&) {}
};

engine::Task wait_long() { co_await engine::wait_seconds(1.0e6f); }

// One object with a waiting task among state.range(0) others; each iteration deactivates it (its task
// stops), reactivates it, starts its task again and collects the stopped one, as the end of a frame does.
void BM_DeactivateAmongTasks(benchmark::State& state) {
  engine::register_type<Waiter>("BenchWaiter");
  engine::World world;
  world.log.set_stderr(false);
  std::vector<engine::Component*> all;
  for (int64_t i = 0; i < state.range(0); ++i) {
    engine::Component& c = world.create_object("w").add_component<Waiter>();
    c.start_task(wait_long());
    all.push_back(&c);
  }
  engine::Component& target = *all[all.size() / 2];
  engine::SceneObject& object = target.game_object();
  for (auto _ : state) {
    object.set_active(false);
    object.set_active(true);
    target.start_task(wait_long());
    world.tasks().collect();
  }
  state.counters["tasks"] = static_cast<double>(world.tasks().count());
}
BENCHMARK(BM_DeactivateAmongTasks)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kNanosecond);

}  // namespace
