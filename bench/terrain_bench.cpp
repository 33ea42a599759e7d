// A ray cast down onto a 513 x 513 terrain, collided as a height field and, for comparison, as the
// same surface (the terrain's own mesh) in a triangle mesh collider. The ratio is the mesh's time
// over the height field's, on the same rays in the same run.
#include "engine/assets/assets.hpp"
#include "engine/physics/colliders.hpp"
#include "engine/physics/physics.hpp"
#include "engine/physics/register.hpp"
#include "engine/physics/terrain.hpp"
#include "engine/scene/world.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

using namespace engine;

constexpr int resolution = 513;
constexpr Vec3 size{1000.0f, 40.0f, 1000.0f};

// Samples go in row by row with x running fastest. The waves add at most 0.45 either way to 0.5,
// so heights stay between 0.05 and 0.95.
HeightMap rolling_hills() {
  HeightMap m;
  m.resolution = resolution;
  m.samples.reserve(static_cast<std::size_t>(resolution) * resolution);
  for (int z = 0; z < resolution; ++z) {
    for (int x = 0; x < resolution; ++x) {
      m.samples.push_back(0.5f + 0.25f * std::sin(x * 0.05f) * std::cos(z * 0.07f) + 0.2f * std::sin(z * 0.011f));
    }
  }
  return m;
}

// The member order matters: physics is a reference into world, so world has to be built before it.
struct Ground {
  World world;
  PhysicsWorld& physics = world.add_service<PhysicsWorld>();
  std::vector<Vec3> origins;

  explicit Ground(bool as_height_field) {
    register_physics_types();
    register_type<Terrain>("Terrain");
    world.log.set_stderr(false);
    Assets& assets = world.singleton<Assets>();
    assets.add_height_map("hills", rolling_hills());
    SceneObject& o = world.create_object("ground");
    Terrain& t = o.add_component<Terrain>();
    t.height_map = "hills";
    t.size = size;
    if (as_height_field) {
      o.add_component<TerrainCollider>();
    } else {
      // The mesh is made from the terrain's own samples and the same size, so both variants offer
      // the rays one surface; height_map and size are set above, before data() is read.
      assets.add_mesh("hills_mesh", terrain_mesh(*t.data(), size));
      o.add_component<MeshCollider>().mesh = "hills_mesh";
    }
    // No frame runs in this benchmark, so the new collider is handed to the physics world here,
    // ahead of the first ray.
    physics.sync();
    // The fixed seed gives both variants the same 1024 origins, kept one unit inside the 0 to 1000
    // extent so that no ray falls on the border.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> across(1.0f, size.x - 1.0f);
    for (int i = 0; i < 1024; ++i) origins.push_back({across(rng), 100.0f, across(rng)});
  }
};

void run_raycasts(benchmark::State& state, bool as_height_field) {
  Ground g(as_height_field);
  std::size_t i = 0;
  int hits = 0;
  RaycastHit hit;
  for (auto _ : state) {
    hits += g.physics.raycast(g.origins[i++ % g.origins.size()], {0, -1, 0}, 200.0f, all_layers, &hit);
    benchmark::DoNotOptimize(hit);
  }
  // A missed ray does different work from a hit, so a single miss voids the timing instead of
  // skewing the ratio.
  if (hits != static_cast<int>(state.iterations())) state.SkipWithError("a ray missed the ground");
  state.SetItemsProcessed(state.iterations());
}

void BM_TerrainRaycastHeightField(benchmark::State& state) { run_raycasts(state, true); }
void BM_TerrainRaycastTriangleMesh(benchmark::State& state) { run_raycasts(state, false); }

BENCHMARK(BM_TerrainRaycastHeightField);
BENCHMARK(BM_TerrainRaycastTriangleMesh);

}  // namespace
