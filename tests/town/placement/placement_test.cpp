/*
 * Checks the placement aids against a small world loaded from JSON: a flat terrain, a scaled cube
 * over its middle and two colliders that must not be hit. The fixture writes the height map and
 * mesh to a folder of its own, points the asset store there and turns the guides on. A test then
 * loads a scene, runs a frame and collects guide lines through draw(); the last one also reads
 * conversions straight from the components.
 */
#include "engine/assets/assets.hpp"
#include "engine/render/guides.hpp"
#include "tests/support/world_fixture.hpp"
#include "town/placement/placement_tools.hpp"

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>

namespace placement_test {
namespace {

namespace fs = std::filesystem;

// A content folder of its own: a 3 x 3 height map, flat at `height` of the terrain's size, and the cube mesh.
class Placement : public testing_support::WorldTest {
 protected:
  // The process id keeps test processes running at the same time out of each other's folder.
  Placement() : root(fs::temp_directory_path() / ("placement_" + std::to_string(::getpid()))) {
    fs::create_directories(root / "meshes");
    fs::copy_file(fs::path(TOWN_CONTENT_DIR) / "meshes" / "cube.obj", root / "meshes" / "cube.obj",
                  fs::copy_options::overwrite_existing);
    std::ofstream f(root / "flat.r16", std::ios::binary);
    // Nine 16-bit samples, low byte first, fill the 3 x 3 map with 18 bytes.
    for (int i = 0; i < 9; ++i) f.put(static_cast<char>(sample & 0xff)).put(static_cast<char>(sample >> 8));
    f.close();
    world->singleton<engine::Assets>().set_root(root);
    world->singleton<engine::Guides>().visible = true;
  }
  ~Placement() override { fs::remove_all(root); }

  // Returns a reference, so the next draw() replaces what an earlier result shows.
  const std::vector<engine::GuideLine>& draw() {
    engine::Guides& g = world->singleton<engine::Guides>();
    g.clear();
    engine::run_guide_hooks(*world);
    return g.lines();
  }

  static constexpr std::uint16_t sample = 13107;  // 0.2
  fs::path root;
};

// The cube's top lies at 3 + 0.5 = 3.5, while the house's box reaches up to 3 + 4.5 = 7.5 and the
// roof spans 4.55 to 4.65, so a hit on the wrong surface gives another height.
constexpr const char* scene = R"({"objects": [
  {"name": "ground", "components": [{"type": "Terrain", "height_map": "flat.r16", "size": [10, 5, 10]}]},
  {"name": "house", "position": [5, 3, 5], "scale": [4, 1, 4],
   "components": [{"type": "MeshRenderer", "mesh": "meshes/cube.obj"}, {"type": "BoxCollider", "size": [9, 9, 9]}]},
  {"name": "roof_above", "position": [5, 4.6, 5], "components": [{"type": "BoxCollider", "size": [20, 0.1, 20]}]},
  {"name": "aids", "components": [{"type": "pts_to_world", "ter": "/ground", "GO": "/house"},
                                  {"type": "spline_go_placer"}, {"type": "terrain_points"}]}]})";

TEST_F(Placement, GuidesJoinTheSamplesUnderTheMeshToItsSurfaceOnAMapSmallerThanTheBlock) {
  load(scene);
  frames(1);
  const std::size_t objects = world->object_count();
  // This comes to 1. Samples lie 5 apart, at 0, 5 and 10 on each axis, and the house covers 3 to
  // 7, so just the middle one is beneath it.
  const float ground = 5.0f * sample / 65535.0f;
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    const auto& lines = draw();
    ASSERT_EQ(lines.size(), 2u);  // one sample of nine lies under the house
    EXPECT_TRUE(engine::nearly_equal(lines[0].a, {5, ground, 5}));
    EXPECT_TRUE(engine::nearly_equal(lines[0].b, {5, 3.5f, 5}));  // its own mesh, not its box or the roof above
    EXPECT_EQ(lines[0].color, engine::Vec4(1, 0, 0, 1));
    EXPECT_TRUE(engine::nearly_equal(lines[1].a, {5, 3.5f, 5}));
    EXPECT_TRUE(engine::nearly_equal(lines[1].b, {5, 3.7f, 5}));
    EXPECT_EQ(lines[1].color, engine::Vec4(0, 1, 1, 1));
  }
  EXPECT_EQ(world->object_count(), objects);  // the stand-in went
  EXPECT_EQ(world->log.count("w=3   h=3 siz=(10.0, 5.0, 10.0)"), 1u);

  // The house now spans -1 to 3 on both axes, which takes in the sample at 0 and leaves out the
  // one at 5.
  at("/house").set_position({1, 3, 1});  // now over sample (0, 0)
  const auto& moved = draw();
  ASSERT_EQ(moved.size(), 2u);
  EXPECT_TRUE(engine::nearly_equal(moved[0].a, {0, ground, 0}));
}

TEST_F(Placement, WithoutTerrainDataOrObjectNothingIsDrawn) {
  load(R"({"objects": [
    {"name": "ground", "components": [{"type": "Terrain", "height_map": "missing.r16"}]},
    {"name": "aids", "components": [{"type": "pts_to_world", "ter": "/ground"}]},
    {"name": "aids_2", "components": [{"type": "pts_to_world"}]}]})");
  frames(1);
  EXPECT_TRUE(draw().empty());
  EXPECT_TRUE(draw().empty());
  EXPECT_EQ(world->log.count("w="), 0u);
}

TEST_F(Placement, TerrainHeightsConvertBothWays) {
  load(scene);
  frames(1);
  draw();
  auto& p = comp<town::pts_to_world>("/aids");
  EXPECT_FLOAT_EQ(p.terrain_height_in_world_to_terrain_coords(2.5f), 0.5f);
  EXPECT_EQ(comp<town::spline_go_placer>("/aids").find_closest_point({1, 2, 3}), 0);
  EXPECT_FLOAT_EQ(comp<town::spline_go_placer>("/aids").find_dist_point_segment({1, 2, 3}, {}, {1, 0, 0}), 0.0f);
}

}  // namespace
}  // namespace placement_test
