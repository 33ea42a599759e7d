// Casts against a town of static boxes on a large ground mesh, through the engine and straight
// through Bullet on the same world; and a crowd of controllers moving once per step.
#include "engine/assets/assets.hpp"
#include "engine/physics/body.hpp"
#include "engine/physics/character_controller.hpp"
#include "engine/physics/colliders.hpp"
#include "engine/physics/physics.hpp"
#include "engine/scene/world.hpp"
#include "engine/services.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

using namespace engine;

constexpr int ground_side = 318;  // vertices per side: 2 x 317 x 317 = 200,978 triangles
constexpr float ground_size = 1000.0f;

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

struct Town {
  World world;
  PhysicsWorld& physics = *install_services(world, {}).physics;
  std::vector<std::pair<Vec3, Vec3>> rays;  // origin, direction

  Town() {
    register_physics_types();
    world.log.set_stderr(false);
    world.singleton<Assets>().add_mesh("ground", ground_mesh());
    world.create_object("ground").add_component<MeshCollider>().mesh = "ground";
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> across(-ground_size / 2 + 20, ground_size / 2 - 20);
    std::uniform_real_distribution<float> extent(3.0f, 12.0f);
    for (int i = 0; i < 5000; ++i) {
      SceneObject& house = world.create_object("house");
      const float x = across(rng);
      const float z = across(rng);
      const Vec3 size(extent(rng), extent(rng), extent(rng));
      house.set_position({x, ground_height(x, z) + size.y / 2, z});
      house.set_rotation(euler(0, across(rng), 0));
      house.add_component<BoxCollider>().size = size;
    }
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (int i = 0; i < 4096; ++i) {
      // Eye-height rays in all directions, as look and inside rays are.
      const Vec3 origin(across(rng), 1.7f + 3.0f * (unit(rng) + 1.0f), across(rng));
      rays.emplace_back(origin, glm::normalize(Vec3(unit(rng), unit(rng) - 0.3f, unit(rng))));
    }
    // Settles the broadphase as a running scene would have.
    for (int i = 0; i < 200; ++i) world.frame(0.02f);
  }
};

Town& town() {
  static auto t = std::make_unique<Town>();
  return *t;
}

constexpr float ray_length = 100.0f;

void BM_EngineRaycast(benchmark::State& state) {
  Town& t = town();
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
BENCHMARK(BM_EngineRaycast);

void BM_BulletRayTestBaseline(benchmark::State& state) {
  Town& t = town();
  btCollisionWorld& bullet = t.physics.bullet_world();
  std::size_t i = 0;
  int hits = 0;
  for (auto _ : state) {
    const auto& [o, d] = t.rays[i++ & 4095];
    const btVector3 from = to_bt(o);
    const btVector3 to = to_bt(o + d * ray_length);
    btCollisionWorld::ClosestRayResultCallback cb(from, to);
    bullet.rayTest(from, to, cb);
    hits += cb.hasHit();
    benchmark::DoNotOptimize(cb.m_hitPointWorld);
  }
  state.counters["hit_ratio"] = benchmark::Counter(hits, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_BulletRayTestBaseline);

void BM_ControllerMove1000(benchmark::State& state) {
  Town& t = town();
  std::vector<CharacterController*> crowd;
  std::vector<SceneObject*> made;
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> across(-ground_size / 2 + 20, ground_size / 2 - 20);
  for (int i = 0; i < 1000; ++i) {
    SceneObject& o = t.world.create_object("walker");
    const float x = across(rng);
    const float z = across(rng);
    o.set_position({x, ground_height(x, z) + 1.2f, z});
    crowd.push_back(&o.add_component<CharacterController>());
    made.push_back(&o);
  }
  t.world.frame(0.02f);
  float heading = 0.0f;
  for (auto _ : state) {
    heading += 0.01f;
    const Vec3 d(0.06f * std::cos(heading), -0.004f, 0.06f * std::sin(heading));
    for (CharacterController* c : crowd) c->move(d);
    t.world.frame(0.02f);
  }
  state.counters["moves_per_s"] = benchmark::Counter(1000.0 * static_cast<double>(state.iterations()),
                                                     benchmark::Counter::kIsRate);
  for (SceneObject* o : made) t.world.destroy_immediate(*o);
}
BENCHMARK(BM_ControllerMove1000)->Unit(benchmark::kMillisecond);

}  // namespace
