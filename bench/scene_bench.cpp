// Finding objects after many zone loads against a fresh world, and cached world transforms
// against local reads.
#include "engine/scene/scene_file.hpp"
#include "engine/scene/world.hpp"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// The zone file holds 50 streets, 50 x 5 = 250 houses, then the square and its well: 302 objects,
// with the well written last.
constexpr int zone_groups = 50;
constexpr int zone_children = 5;

// A zone of 50 streets with 5 houses each; the object searched for comes last.
std::string zone_file() {
  // The name is fixed, so each call overwrites the same file in the temporary folder. The stream
  // closes as the function returns, so the text is complete on disk before the caller uses the
  // path.
  const std::string path = (std::filesystem::temp_directory_path() / "scene_bench_zone.json").string();
  std::ofstream out(path);
  out << R"({"objects": [)";
  for (int g = 0; g < zone_groups; ++g) {
    // The comma goes before every entry but the first, which keeps the JSON free of a trailing
    // one. House names start again at house_0 in each street, while "well" occurs once in the
    // file.
    out << (g ? "," : "") << R"({"name": "street_)" << g << R"(", "children": [)";
    for (int c = 0; c < zone_children; ++c) out << (c ? "," : "") << R"({"name": "house_)" << c << R"("})";
    out << "]}";
  }
  out << R"(, {"name": "square", "children": [{"name": "well"}]}]})";
  return path;
}

// A world that has gone through the given number of loads of the same zone by the time its
// constructor returns. Building it before the timed loop keeps the file writing and the loads out
// of the measurement.
struct ZoneWorld {
  explicit ZoneWorld(int loads) {
    world.log.set_stderr(false);
    world.scenes.add("zone", zone_file());
    for (int i = 0; i < loads; ++i) {
      world.load_scene("zone");
      // A frame after each load makes 200 loads 200 separate changes, not one batch handled by a
      // single frame.
      world.frame(0.02f);
    }
  }
  engine::World world;
};

void find_well(benchmark::State& state, int loads) {
  ZoneWorld z(loads);
  for (auto _ : state) benchmark::DoNotOptimize(z.world.find("well"));
  // Reported beside the time so that a slower search can be set against the number of object slots
  // the loads left behind.
  state.counters["slots"] = static_cast<double>(z.world.slot_capacity().objects);
}

void find_well_path(benchmark::State& state, int loads) {
  ZoneWorld z(loads);
  // The full path names the parent too, so this measures a walk by path where find_well measures a
  // search by bare name.
  for (auto _ : state) benchmark::DoNotOptimize(z.world.find_path("/square/well"));
}

void BM_FindByNameFreshWorld(benchmark::State& state) { find_well(state, 1); }
void BM_FindByNameAfterZoneLoads(benchmark::State& state) { find_well(state, 200); }
void BM_FindPathFreshWorld(benchmark::State& state) { find_well_path(state, 1); }
void BM_FindPathAfterZoneLoads(benchmark::State& state) { find_well_path(state, 200); }
BENCHMARK(BM_FindByNameFreshWorld);
BENCHMARK(BM_FindByNameAfterZoneLoads);
BENCHMARK(BM_FindPathFreshWorld);
BENCHMARK(BM_FindPathAfterZoneLoads);

constexpr int leaf_count = 10000;

// Ten levels: a trunk of nine turned and scaled objects, the leaves on the last one.
struct Tree {
  Tree() {
    world.log.set_stderr(false);
    // Null for the first trunk object, which makes it a root; each later one hangs from the one
    // before, and after the loop this is the ninth, the parent of all leaves.
    engine::SceneObject* parent = nullptr;
    for (int level = 0; level < 9; ++level) {
      engine::SceneObject& o = world.create_object("trunk", parent);
      o.set_local_position({1.0f, 0.5f, 0.0f});
      o.set_local_rotation(engine::euler({0.0f, 10.0f, 5.0f}));
      // Scales multiply down the chain: nine levels of 1.1 give about 2.36 at the leaves, so a
      // leaf's world position depends on every ancestor.
      o.set_local_scale(engine::Vec3(1.1f));
      parent = &o;
    }
    for (int i = 0; i < leaf_count; ++i) {
      engine::SceneObject& leaf = world.create_object("leaf", parent);
      leaf.set_local_position({static_cast<float>(i), 0.0f, 0.0f});
      leaves.push_back(&leaf);
    }
    world.frame(0.02f);
  }
  engine::World world;
  std::vector<engine::SceneObject*> leaves;
};

void BM_WorldPositionOfUnchangedLeaves(benchmark::State& state) {
  Tree tree;
  // One untimed read of each leaf, so that the timed loop measures repeated reads of transforms
  // already worked out, not the first computation.
  for (engine::SceneObject* leaf : tree.leaves) benchmark::DoNotOptimize(leaf->position());
  for (auto _ : state) {
    for (engine::SceneObject* leaf : tree.leaves) benchmark::DoNotOptimize(leaf->position());
  }
  state.SetItemsProcessed(state.iterations() * leaf_count);
}
BENCHMARK(BM_WorldPositionOfUnchangedLeaves);

void BM_LocalPositionOfLeavesBaseline(benchmark::State& state) {
  Tree tree;
  for (auto _ : state) {
    // The same leaves in the same kind of tree, read without their ancestors: the floor to compare
    // the world reads with.
    for (engine::SceneObject* leaf : tree.leaves) benchmark::DoNotOptimize(leaf->local_position());
  }
  state.SetItemsProcessed(state.iterations() * leaf_count);
}
BENCHMARK(BM_LocalPositionOfLeavesBaseline);

// Every root moves each frame and each child's world position is read afterwards, as a mirror would.
void BM_FrameMovingRootsWithChildren(benchmark::State& state) {
  engine::World world;
  world.log.set_stderr(false);
  std::vector<engine::SceneObject*> roots, children;
  // 1000 roots with 10 children each, so 10,000 world positions are read per iteration.
  for (int r = 0; r < 1000; ++r) {
    engine::SceneObject& root = world.create_object("walker");
    roots.push_back(&root);
    for (int c = 0; c < 10; ++c) {
      engine::SceneObject& child = world.create_object("part", &root);
      child.set_local_position({0.0f, static_cast<float>(c), 0.0f});
      children.push_back(&child);
    }
  }
  float x = 0.0f;
  for (auto _ : state) {
    // The position grows with each iteration, so that every root really moves and no child's
    // earlier world position still holds.
    x += 0.01f;
    for (engine::SceneObject* root : roots) root->set_local_position({x, 0.0f, 0.0f});
    world.frame(0.02f);
    for (engine::SceneObject* child : children) benchmark::DoNotOptimize(child->position());
  }
  // Counted per child read, so the rate also carries the cost of moving the roots and of the
  // frame.
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(children.size()));
}
BENCHMARK(BM_FrameMovingRootsWithChildren);

}  // namespace
