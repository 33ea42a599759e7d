// Terrains: the height field that casts and the character controller meet is the surface the
// terrain reports and draws.
#include "engine/physics/terrain.hpp"

#include "tests/engine/physics/physics_fixture.hpp"

#include <glm/gtc/epsilon.hpp>

#include <limits>

namespace physics_test {
namespace {

// Uneven on purpose: each cell's two triangles differ, so a diagonal split the other way shows.
HeightMap bumpy_map() {
  // Samples are stored row by row with x running fastest, so sample (x, z) sits at z * 5 + x. At
  // (1, 0) the formula gives 7 % 5 = 2, hence 0.5; at (0, 1) it gives 3, hence 0.75.
  HeightMap m;
  m.resolution = 5;
  for (int z = 0; z < 5; ++z) {
    for (int x = 0; x < 5; ++x) m.samples.push_back(static_cast<float>((x * 7 + z * 3) % 5) / 4.0f);
  }
  return m;
}

// Rises evenly along x from 0 to 1 and is flat along z. The resolution must be at least 2, because
// the last column's index is the divisor.
HeightMap ramp_map(int resolution) {
  HeightMap m;
  m.resolution = resolution;
  for (int z = 0; z < resolution; ++z) {
    for (int x = 0; x < resolution; ++x) m.samples.push_back(static_cast<float>(x) / (resolution - 1));
  }
  return m;
}

class TerrainPhysics : public PhysicsTest {
 protected:
  // Both height maps are registered under their names before a test body runs, since terrain()
  // refers to them by name alone.
  void SetUp() override {
    PhysicsTest::SetUp();
    register_type<Terrain>("Terrain");
    world.singleton<Assets>().add_height_map("bumpy", bumpy_map());
    world.singleton<Assets>().add_height_map("ramp", ramp_map(9));
  }
  // The map name and size are filled in before the collider is added, so the collider never meets
  // a half-described terrain. The object is named after its map.
  Terrain& terrain(const std::string& map, Vec3 position, Vec3 size) {
    SceneObject& o = object("terrain_" + map, position);
    Terrain& t = o.add_component<Terrain>();
    t.height_map = map;
    t.size = size;
    o.add_component<TerrainCollider>();
    return t;
  }
};

TEST_F(TerrainPhysics, DataReadsBackAsAuthored) {
  const Terrain& t = terrain("bumpy", {10, -1, 20}, {8, 4, 8});
  EXPECT_EQ(t.resolution(), 5);
  EXPECT_FLOAT_EQ(t.sample(1, 0), 0.5f);
  EXPECT_FLOAT_EQ(t.sample(0, 1), 0.75f);
  EXPECT_FLOAT_EQ(t.sample(9, -3), t.sample(4, 0));  // clamped to the edges
  // Five samples over 8 units make cells 2 units wide, so x = 12 falls exactly on sample (1, 0):
  // 0.5 times the height of 4, on a base of -1, gives 1.
  EXPECT_FLOAT_EQ(t.height_at(12, 20), -1.0f + 0.5f * 4.0f);
  EXPECT_FLOAT_EQ(t.height_at(-100, 20), t.height_at(10, 20));
}

// Far or undefined points read the edge they lie beyond.
TEST_F(TerrainPhysics, HeightsBeyondTheFloatRangeOrNotANumberReadTheEdges) {
  const Terrain& t = terrain("bumpy", {10, -1, 20}, {8, 4, 8});
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float x, z;
    float edge_x, edge_z;
  };
  // The terrain covers x 10 to 18 and z 20 to 28. A coordinate that is not a number is expected to
  // read the lower edge of its own axis, while the other axis keeps its value.
  const Case cases[] = {
      {nan, 24, 10, 24}, {12, nan, 12, 20}, {nan, nan, 10, 20}, {3e38f, -3e38f, 18, 20}, {-3e38f, 3e38f, 10, 28}};
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(t.height_at(c.x, c.z), t.height_at(c.edge_x, c.edge_z)) << c.x << ", " << c.z;
  }
}

TEST_F(TerrainPhysics, RaysDownHitTheReportedHeightInsideEveryCell) {
  const Terrain& t = terrain("bumpy", {10, -1, 20}, {8, 4, 8});
  int checked = 0;
  // The nine offsets fall on both sides of either diagonal a cell could be split along, and none
  // lies on a diagonal, so a wrong split shows as a height difference.
  for (float u : {0.2f, 0.5f, 0.8f}) {
    for (float v : {0.15f, 0.45f, 0.9f}) {
      for (int cell = 0; cell < 16; ++cell) {
        // The cell number unfolds into a column (cell % 4) and a row (cell / 4). Cell 6 with u 0.5
        // and v 0.45 gives x = 15 and z = 22.9.
        const float x = 10.0f + 2.0f * (static_cast<float>(cell % 4) + u);
        const float z = 20.0f + 2.0f * (static_cast<float>(cell / 4) + v);
        RaycastHit hit;
        ASSERT_TRUE(physics.raycast({x, 10, z}, {0, -1, 0}, 50.0f, all_layers, &hit)) << x << ", " << z;
        EXPECT_NEAR(hit.point.y, t.height_at(x, z), 1e-3f) << x << ", " << z;
        EXPECT_GT(hit.normal.y, 0.0f);
        ++checked;
      }
    }
  }
  EXPECT_EQ(checked, 144);
  // Half a unit outside the x = 10 edge the ray must miss: height_at clamps to the edge, but the
  // collider ends there.
  RaycastHit outside;
  EXPECT_FALSE(physics.raycast({9.5f, 10, 24}, {0, -1, 0}, 50.0f, all_layers, &outside));
}

TEST_F(TerrainPhysics, SphereCastsStopOnTheSlope) {
  const Terrain& t = terrain("ramp", {0, 0, 0}, {8, 4, 8});
  RaycastHit hit;
  ASSERT_TRUE(physics.spherecast({4, 10, 4}, 0.5f, {0, -1, 0}, 50.0f, all_layers, &hit));
  // The slope rises 1 in 2: the sphere touches it where the normal points back at its centre.
  const Vec3 normal = glm::normalize(Vec3(-0.5f, 1.0f, 0.0f));
  EXPECT_TRUE(glm::all(glm::epsilonEqual(hit.normal, normal, 1e-3f)));
  // The hit point is the contact, not the sphere's centre. It lies about 0.22 uphill of x = 4, so
  // the height is looked up at the point's own x and z.
  EXPECT_NEAR(hit.point.y, t.height_at(hit.point.x, hit.point.z), 1e-3f);
}

TEST_F(TerrainPhysics, ControllerWalksUpTheSlopeStandingOnIt) {
  const Terrain& t = terrain("ramp", {0, 0, 0}, {16, 4, 8});
  SceneObject& walker = object("walker", {1, 2, 4});
  auto& body = walker.add_component<CharacterController>();
  body.radius = 0.3f;
  body.height = 1.8f;
  // Fifty moves of 0.2 add up to 10 units downwards, far more than the gap below the capsule, so
  // it has landed before the walk starts.
  for (int i = 0; i < 50; ++i) body.move({0, -0.2f, 0});
  ASSERT_TRUE(body.is_grounded());
  // 200 moves of 0.05 carry it 10 units, from x = 1 to 11, where the surface is 2.75 high. The
  // downward part keeps it pressed to the ground.
  for (int i = 0; i < 200; ++i) body.move({0.05f, -0.1f, 0});
  const Vec3 p = walker.position();
  EXPECT_NEAR(p.x, 11.0f, 0.1f);
  EXPECT_TRUE(body.is_grounded());
  // The capsule's foot, half its height below the centre, rests on the surface below its axis
  // or, on a slope, on the side of its round end that touches first.
  const float foot = p.y - 0.9f;
  EXPECT_GT(foot, t.height_at(p.x, p.z) - 0.02f);
  EXPECT_LT(foot, t.height_at(p.x, p.z) + 0.3f);
}

TEST_F(TerrainPhysics, MovedOrResizedTerrainCarriesItsCollider) {
  Terrain& t = terrain("bumpy", {0, 0, 0}, {8, 4, 8});
  step();
  t.game_object().set_position({100, 5, 100});
  RaycastHit hit;
  // No step runs between the move and the ray, so the query itself has to see the new position.
  ASSERT_TRUE(physics.raycast({103, 50, 103}, {0, -1, 0}, 100.0f, all_layers, &hit));
  EXPECT_NEAR(hit.point.y, t.height_at(103, 103), 1e-3f);
  EXPECT_FALSE(physics.raycast({3, 50, 3}, {0, -1, 0}, 100.0f, all_layers));
  t.size = {16, 8, 16};
  t.game_object().get_component<TerrainCollider>()->refresh();
  // The point lies 13 units in from the corner, beyond the old width of 8, so it can be hit only
  // once refresh() has taken over the size written to the field.
  ASSERT_TRUE(physics.raycast({113, 50, 113}, {0, -1, 0}, 100.0f, all_layers, &hit));
  EXPECT_NEAR(hit.point.y, t.height_at(113, 113), 1e-3f);
}

TEST_F(TerrainPhysics, WithoutHeightMapTheColliderIsInertWithOneLine) {
  SceneObject& alone = object("alone", {0, 0, 0});
  alone.add_component<TerrainCollider>();
  terrain("no_such_map.r16", {0, 0, 0}, {8, 4, 8});
  // Three steps show that the complaints about the missing map are not repeated per step.
  step(3);
  EXPECT_FALSE(physics.raycast({4, 10, 4}, {0, -1, 0}, 50.0f));
  EXPECT_EQ(world.log.count("TerrainCollider on \"/alone\": no terrain with a height map; the collider stays inert"),
            1u);
  int unread = 0;
  for (const std::string& line : world.log.captured()) unread += line.starts_with("height map \"no_such_map.r16\"");
  EXPECT_EQ(unread, 1);
}

}  // namespace
}  // namespace physics_test
