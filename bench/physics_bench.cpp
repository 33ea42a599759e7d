// A town of static boxes on a large ground mesh at three sizes: steps with one moving observer,
// casts through the engine and straight through Bullet on the same world, and a crowd of
// controllers moving once per step against three plain sweeps per move.
#include "engine/assets/assets.hpp"
#include "engine/physics/body.hpp"
#include "engine/physics/character_controller.hpp"
#include "engine/physics/colliders.hpp"
#include "engine/physics/physics.hpp"
#include "engine/physics/register.hpp"
#include "engine/scene/world.hpp"
#include "engine/services.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace {

using namespace engine;

constexpr int ground_side = 318;  // vertices per side: 2 x 317 x 317 = 200,978 triangles
constexpr float ground_size = 1000.0f;
constexpr float step_time = 0.02f;

float ground_height(float x, float z) { return 2.0f * std::sin(x * 0.02f) * std::cos(z * 0.03f); }

Mesh ground_mesh() {
  Mesh m;
  const float cell = ground_size / (ground_side - 1);
  for (int j = 0; j < ground_side; ++j) {
    for (int i = 0; i < ground_side; ++i) {
      const float x = i * cell - ground_size / 2;
      const float z = j * cell - ground_size / 2;
      m.vertices.push_back({x, ground_height(x, z), z});
    }
  }
  for (int j = 0; j + 1 < ground_side; ++j) {
    for (int i = 0; i + 1 < ground_side; ++i) {
      const auto a = static_cast<std::uint32_t>(j * ground_side + i);
      const auto b = a + 1;
      const auto c = a + ground_side;
      const auto d = c + 1;
      m.triangles.insert(m.triangles.end(), {a, c, b, b, c, d});
    }
  }
  return m;
}

std::uniform_real_distribution<float> across() {
  return std::uniform_real_distribution<float>(-ground_size / 2 + 20, ground_size / 2 - 20);
}

// Houses at the same density law at every size, so the larger towns overlap more, as the
// broadphase of a dense old town does.
struct PhysicsTown {
  World world;
  PhysicsWorld& physics = *install_services(world, {}).physics;
  std::vector<std::pair<Vec3, Vec3>> rays;  // origin, direction

  explicit PhysicsTown(int houses) {
    register_physics_types();
    world.log.set_stderr(false);
    world.singleton<Assets>().add_mesh("ground", ground_mesh());
    world.create_object("ground").add_component<MeshCollider>().mesh = "ground";
    std::mt19937 rng(7);
    auto spread = across();
    std::uniform_real_distribution<float> extent(3.0f, 12.0f);
    for (int i = 0; i < houses; ++i) {
      SceneObject& house = world.create_object("house");
      const float x = spread(rng);
      const float z = spread(rng);
      const Vec3 size(extent(rng), extent(rng), extent(rng));
      house.set_position({x, ground_height(x, z) + size.y / 2, z});
      house.set_rotation(euler(0, spread(rng), 0));
      house.add_component<BoxCollider>().size = size;
    }
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (int i = 0; i < 4096; ++i) {
      // Eye-height rays in all directions, as look and inside rays are.
      const Vec3 origin(spread(rng), 1.7f + 3.0f * (unit(rng) + 1.0f), spread(rng));
      rays.emplace_back(origin, glm::normalize(Vec3(unit(rng), unit(rng) - 0.3f, unit(rng))));
    }
    // Settles the broadphase as a running scene would have.
    for (int i = 0; i < 200; ++i) world.frame(step_time);
  }
};

PhysicsTown& town(int houses) {
  static std::map<int, std::unique_ptr<PhysicsTown>> towns;
  auto& t = towns[houses];
  if (!t) t = std::make_unique<PhysicsTown>(houses);
  return *t;
}

// One body walking a circle through the town while everything else stands still.
void BM_PhysicsStep(benchmark::State& state) {
  PhysicsTown& t = town(static_cast<int>(state.range(0)));
  SceneObject& observer = t.world.create_object("observer");
  observer.add_component<SphereCollider>();
  float angle = 0.0f;
  auto walk = [&] {
    angle += 0.001f;
    observer.set_position({30.0f * std::cos(angle), 2.0f, 30.0f * std::sin(angle)});
    t.physics.physics_step(t.world);
  };
  for (int i = 0; i < 10; ++i) walk();
  for (auto _ : state) walk();
  t.world.destroy_immediate(observer);
}
BENCHMARK(BM_PhysicsStep)->Arg(500)->Arg(5000)->Arg(50000);

// A component that is not a body, as most of a town object's components are.
class Prop : public Component {
 public:
  static void describe(TypeBuilder<Prop>&) {}
};

// A cart of 200 parts with six plain components each, one part in four carrying a collider:
// moving the cart re-syncs every part.
void BM_MovedHierarchySync(benchmark::State& state) {
  register_physics_types();
  register_type<Prop>("BenchProp");
  World world;
  world.log.set_stderr(false);
  PhysicsWorld& physics = world.add_service<PhysicsWorld>();
  SceneObject& cart = world.create_object("cart");
  for (int i = 0; i < 200; ++i) {
    SceneObject& part = world.create_object("part", &cart);
    part.set_local_position({static_cast<float>(i % 20), 0.0f, static_cast<float>(i / 20)});
    for (int c = 0; c < 6; ++c) part.add_component<Prop>();
    if (i % 4 == 0) part.add_component<BoxCollider>();
  }
  physics.sync();
  float x = 0.0f;
  for (auto _ : state) {
    x += 0.01f;
    cart.set_position({x, 0.0f, 0.0f});
    physics.sync();
  }
  state.SetItemsProcessed(state.iterations() * 201);
}
BENCHMARK(BM_MovedHierarchySync);

constexpr float ray_length = 100.0f;

void BM_EngineRaycast(benchmark::State& state) {
  PhysicsTown& t = town(static_cast<int>(state.range(0)));
  std::size_t i = 0;
  int hits = 0;
  RaycastHit hit;
  for (auto _ : state) {
    const auto& [o, d] = t.rays[i++ & 4095];
    hits += t.physics.raycast(o, d, ray_length, all_layers, &hit);
    benchmark::DoNotOptimize(hit);
  }
  state.counters["hit_ratio"] = benchmark::Counter(hits, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_EngineRaycast)->Arg(500)->Arg(5000)->Arg(50000);

// Bullet's closest-hit ray with the engine's one rule: a box the ray starts inside does not stop it.
struct ClosestFromOutside : btCollisionWorld::ClosestRayResultCallback {
  using ClosestRayResultCallback::ClosestRayResultCallback;
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool in_world) override {
    if (r.m_hitFraction <= 0.0f) return m_closestHitFraction;
    return ClosestRayResultCallback::addSingleResult(r, in_world);
  }
};

void BM_BulletRayTestBaseline(benchmark::State& state) {
  PhysicsTown& t = town(static_cast<int>(state.range(0)));
  btCollisionWorld& bullet = t.physics.bullet_world();
  std::size_t i = 0;
  int hits = 0;
  for (auto _ : state) {
    const auto& [o, d] = t.rays[i++ & 4095];
    const btVector3 from = to_bt(o);
    const btVector3 to = to_bt(o + d * ray_length);
    ClosestFromOutside cb(from, to);
    bullet.rayTest(from, to, cb);
    hits += cb.hasHit();
    benchmark::DoNotOptimize(cb.m_hitPointWorld);
  }
  state.counters["hit_ratio"] = benchmark::Counter(hits, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_BulletRayTestBaseline)->Arg(500)->Arg(5000)->Arg(50000);

constexpr int crowd_size = 1000;
constexpr int crowd_town = 5000;

// A thousand walkers dropped onto the ground and walked until their capsules have settled.
struct Crowd {
  PhysicsTown& town;
  std::vector<CharacterController*> walkers;
  float heading = 0.0f;

  explicit Crowd(PhysicsTown& t) : town(t) {
    std::mt19937 rng(11);
    auto spread = across();
    for (int i = 0; i < crowd_size; ++i) {
      SceneObject& o = town.world.create_object("walker");
      const float x = spread(rng);
      const float z = spread(rng);
      o.set_position({x, ground_height(x, z) + 1.2f, z});
      walkers.push_back(&o.add_component<CharacterController>());
    }
    town.world.frame(step_time);
    for (int i = 0; i < 5; ++i) step(Vec3(0.0f, -0.5f, 0.0f));
    for (int i = 0; i < 50; ++i) step(stride());
  }
  ~Crowd() {
    for (CharacterController* c : walkers) town.world.destroy_immediate(c->game_object());
  }
  Crowd(const Crowd&) = delete;
  Crowd& operator=(const Crowd&) = delete;

  Vec3 stride() {
    heading += 0.01f;
    return {0.06f * std::cos(heading), -0.004f, 0.06f * std::sin(heading)};
  }
  void step(Vec3 d) {
    for (CharacterController* c : walkers) c->move(d);
    town.world.frame(step_time);
  }
};

void BM_ControllerMove1000(benchmark::State& state) {
  Crowd crowd(town(crowd_town));
  for (auto _ : state) crowd.step(crowd.stride());
  state.counters["moves_per_s"] =
      benchmark::Counter(crowd_size * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ControllerMove1000)->Unit(benchmark::kMillisecond);

struct ClosestNotSelf : btCollisionWorld::ClosestConvexResultCallback {
  const btCollisionObject* self;
  ClosestNotSelf(const btCollisionObject* s, const btVector3& from, const btVector3& to)
      : ClosestConvexResultCallback(from, to), self(s) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override { return proxy->m_clientObject != self; }
};

// Where the leg from `from` to `to` stops: at its first hit, else at `to`.
btVector3 sweep(btCollisionWorld& bullet, const btCollisionObject* self, const btVector3& from, const btVector3& to) {
  const auto* shape = static_cast<const btConvexShape*>(self->getCollisionShape());
  ClosestNotSelf cb(self, from, to);
  bullet.convexSweepTest(shape, btTransform(btQuaternion::getIdentity(), from),
                         btTransform(btQuaternion::getIdentity(), to), cb);
  return from.lerp(to, cb.m_closestHitFraction);
}

// The least a move can cost: the up, side and down legs as single world sweeps, no slides, each walker put where
// its down leg lands; then the same world frame as BM_ControllerMove1000's.
void BM_ControllerSweepBaseline(benchmark::State& state) {
  Crowd crowd(town(crowd_town));
  PhysicsWorld& physics = crowd.town.physics;
  btCollisionWorld& bullet = physics.bullet_world();
  const float lift = crowd.walkers.front()->step_offset;
  for (auto _ : state) {
    const Vec3 d = crowd.stride();
    for (CharacterController* c : crowd.walkers) {
      const btCollisionObject* b = physics.body_of(*c)->object.get();
      const btVector3 start = b->getWorldTransform().getOrigin();
      const btVector3 up = sweep(bullet, b, start, start + btVector3(0.0f, lift, 0.0f));
      const btVector3 side = sweep(bullet, b, up, up + btVector3(d.x, 0.0f, d.z));
      const btVector3 end = sweep(bullet, b, side, side - btVector3(0.0f, lift - d.y, 0.0f));
      SceneObject& o = c->game_object();
      o.set_position(o.position() + to_vec(end - start));
      physics.sync_body(*c);
    }
    crowd.town.world.frame(step_time);
  }
  state.counters["moves_per_s"] =
      benchmark::Counter(crowd_size * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ControllerSweepBaseline)->Unit(benchmark::kMillisecond);

}  // namespace
