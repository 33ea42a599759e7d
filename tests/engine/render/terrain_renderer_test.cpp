// A terrain's renderer draws the terrain's own surface with the material it names.
#include "engine/assets/assets.hpp"
#include "engine/physics/terrain.hpp"
#include "engine/render/osg/renderer_impl.hpp"
#include "engine/render/register.hpp"
#include "engine/render/render_model.hpp"
#include "engine/scene/world.hpp"
#include "tests/support/hills.hpp"

#include <gtest/gtest.h>

#include <cmath>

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

// The area over x and z of the triangles that would be drawn with the eye there (signed, so that a gap or a part
// drawn twice shows while a simplified slope folding a little over itself does not), and how many there are.
std::pair<double, std::size_t> drawn_from(const std::vector<osg::ref_ptr<osg::Geometry>>& tiles, osg::Vec3f& eye,
                                          osg::Vec3f at) {
  eye = at;
  double area = 0.0;
  std::size_t triangles = 0;
  for (const auto& g : tiles) {
    const auto* cull = dynamic_cast<const osg::DrawableCullCallback*>(g->getCullCallback());
    if (cull && cull->cull(static_cast<osg::NodeVisitor*>(nullptr), g.get(), static_cast<osg::RenderInfo*>(nullptr)))
      continue;
    const auto& v = *static_cast<const osg::Vec3Array*>(g->getVertexArray());
    const auto& e = *static_cast<const osg::DrawElementsUInt*>(g->getPrimitiveSet(0));
    for (std::size_t t = 0; t + 2 < e.size(); t += 3) {
      const osg::Vec3f a = v[e[t + 1]] - v[e[t]], b = v[e[t + 2]] - v[e[t]];
      area += (a.x() * b.z() - a.z() * b.x()) / 2.0;
    }
    triangles += e.size() / 3;
  }
  return {std::abs(area), triangles};
}

// Wherever the eye stands, each part of the ground is drawn at exactly one level: the drawn tiles cover the
// terrain's whole area once, with fewer triangles the further the eye is.
TEST(TerrainRenderer, FarTilesAreDrawnCoarserAndCoverTheGroundOnce) {
  const Mesh mesh = terrain_mesh(testing_support::hills(257), {600.0f, 20.0f, 600.0f});
  auto eye = std::make_shared<osg::Vec3f>();
  const auto tiles = terrain_tiles_of(build_geometry(mesh), eye);
  std::size_t before = ~std::size_t{0};
  for (const float height : {10.0f, 150.0f, 300.0f}) {
    const auto [area, triangles] = drawn_from(tiles, *eye, {300.0f, height, 300.0f});
    EXPECT_NEAR(area, 600.0 * 600.0, 1.0) << "eye at " << height;
    EXPECT_LT(triangles, before) << "eye at " << height;
    before = triangles;
  }
  EXPECT_LT(before * 8, mesh.triangles.size() / 3);
}

}  // namespace
}  // namespace engine
