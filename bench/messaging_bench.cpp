// A global message to 10,000 top-level receivers against a direct virtual call on the same receivers.
#include "engine/scene/world.hpp"
#include "engine/services.hpp"
#include "town/frame/GlobalMessenger.hpp"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

class Receiver : public engine::Component {
 public:
  // Handlers are plain members, as components declare them; the baseline pays a virtual call.
  static void describe(engine::TypeBuilder<Receiver>& t) { t.handler<&Receiver::receive>("tick"); }
  void receive(int amount) { total += amount; }
  virtual void tick(int amount) { total += amount; }
  long total = 0;
};

constexpr int receiver_count = 10000;

struct Town {
  Town() {
    engine::register_type<Receiver>("BenchReceiver");
    world.log.set_stderr(false);
    engine::install_services(world, {});
    for (int i = 0; i < receiver_count; ++i) receivers.push_back(&world.create_object("r").add_component<Receiver>());
    town::GlobalMessenger::AllowGlobalMessengerToStart(world);
  }
  engine::World world;
  std::vector<Receiver*> receivers;
};

void BM_GlobalMessage(benchmark::State& state) {
  Town town;
  const engine::NameId tick = engine::intern("tick");
  const engine::Value one(1);
  for (auto _ : state) town::GlobalMessenger::BroadcastMsg(town.world, tick, one);
  benchmark::DoNotOptimize(town.receivers.front()->total);
  state.SetItemsProcessed(state.iterations() * receiver_count);
}
BENCHMARK(BM_GlobalMessage);

void BM_VirtualCallBaseline(benchmark::State& state) {
  Town town;
  for (auto _ : state) {
    for (Receiver* r : town.receivers) {
      benchmark::DoNotOptimize(r);
      r->tick(1);
    }
  }
  benchmark::DoNotOptimize(town.receivers.front()->total);
  state.SetItemsProcessed(state.iterations() * receiver_count);
}
BENCHMARK(BM_VirtualCallBaseline);

}  // namespace
