// A global message to top-level receivers against a direct virtual call on the same receivers,
// once through a packed pointer array and once walking the world's objects as delivery does.
#include "engine/scene/world.hpp"
#include "engine/services.hpp"
#include "town/common/GlobalMessenger.hpp"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

class Receiver : public engine::Component {
 public:
  // Handlers are plain members, as components declare them; the baselines pay a virtual call.
  static void describe(engine::TypeBuilder<Receiver>& t) { t.handler<&Receiver::receive>("tick"); }
  void receive(int amount) { total += amount; }
  virtual void tick(int amount) { total += amount; }
  long total = 0;
};

const engine::TypeInfo& receiver_type() {
  static const engine::TypeInfo& type = engine::register_type<Receiver>("BenchReceiver");
  return type;
}

struct Town {
  explicit Town(int count) {
    receiver_type();
    world.log.set_stderr(false);
    engine::install_services(world, {});
    for (int i = 0; i < count; ++i) {
      engine::SceneObject& o = world.create_object("r");
      receivers.push_back(&o.add_component<Receiver>());
      objects.push_back(o.ref());
    }
    town::GlobalMessenger::AllowGlobalMessengerToStart(world);
  }
  engine::World world;
  std::vector<Receiver*> receivers;
  std::vector<engine::ObjectRef> objects;
};

void receivers(benchmark::internal::Benchmark* b) { b->Arg(1000)->Arg(10000)->Arg(100000); }

void BM_GlobalMessage(benchmark::State& state) {
  Town town(static_cast<int>(state.range(0)));
  const engine::NameId tick = engine::intern("tick");
  const engine::Value one(1);
  for (auto _ : state) town::GlobalMessenger::BroadcastMsg(town.world, tick, one);
  benchmark::DoNotOptimize(town.receivers.front()->total);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GlobalMessage)->Apply(receivers);

// The floor: receivers packed in one array, nothing resolved on the way.
void BM_VirtualCallBaseline(benchmark::State& state) {
  Town town(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    for (Receiver* r : town.receivers) {
      benchmark::DoNotOptimize(r);
      r->tick(1);
    }
  }
  benchmark::DoNotOptimize(town.receivers.front()->total);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_VirtualCallBaseline)->Apply(receivers);

// The same walk as delivery: each object resolved from its reference, each of its components
// checked for its type, then called.
void BM_VirtualCallObjectsBaseline(benchmark::State& state) {
  Town town(static_cast<int>(state.range(0)));
  const engine::TypeInfo* type = &receiver_type();
  for (auto _ : state) {
    for (const engine::ObjectRef& ref : town.objects) {
      const engine::SceneObject* o = ref.get();
      if (!o) continue;
      for (std::size_t i = 0; i < o->component_count(); ++i) {
        engine::Component* c = o->component(i);
        benchmark::DoNotOptimize(c);
        if (&c->type() == type) static_cast<Receiver*>(c)->tick(1);
      }
    }
  }
  benchmark::DoNotOptimize(town.receivers.front()->total);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_VirtualCallObjectsBaseline)->Apply(receivers);

}  // namespace
