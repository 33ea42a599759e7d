// A terrain's renderer draws the terrain's own surface with the material it names.
#include "engine/assets/assets.hpp"
#include "engine/assets/terrain.hpp"
#include "engine/render/render_model.hpp"
#include "engine/scene/world.hpp"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(TerrainRenderer, DrawsTheTerrainsSurfaceOrNothingWithOneLine) {
  register_render_types();
  register_type<Terrain>("Terrain");
  World world;
  world.log.set_stderr(false);
  world.log.set_capture(true);
  HeightMap map;
  map.resolution = 3;
  map.samples = {0, 0, 0, 0, 1, 0, 0, 0, 0};
  world.singleton<Assets>().add_height_map("hill", map);

  SceneObject& ground = world.create_object("ground");
  Terrain& terrain = ground.add_component<Terrain>();
  terrain.height_map = "hill";
  terrain.size = {10, 5, 10};
  TerrainRenderer& drawn = ground.add_component<TerrainRenderer>();
  world.frame(0.02f);
  ASSERT_NE(drawn.resolved_mesh(), nullptr);
  EXPECT_EQ(drawn.resolved_mesh()->vertices.size(), 9u);
  EXPECT_EQ(drawn.resolved_mesh()->vertices[4], Vec3(5, 5, 5));
  EXPECT_EQ(world.singleton<RenderRegistry>().renderers.size(), 1u);

  SceneObject& bare = world.create_object("bare");
  TerrainRenderer& nothing = bare.add_component<TerrainRenderer>();
  world.frame(0.02f);
  EXPECT_EQ(nothing.resolved_mesh(), nullptr);
  EXPECT_EQ(world.log.count("TerrainRenderer on \"/bare\": no terrain with a height map; nothing drawn"), 1u);
}

}  // namespace
}  // namespace engine
