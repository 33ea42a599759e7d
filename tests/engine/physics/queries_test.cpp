/*
 * Checks what rays and swept spheres find in the physics world, and that the answers follow later
 * changes to the scene. Most tests use three boxes lined up along +z and compare hits with
 * distances worked out by hand; one compares random rays with Bullet's own ray test. Many tests
 * move, scale or disable objects and query again without stepping the world, so queries have to
 * pick up such changes themselves. The switch for hitting triggers is state on the physics world
 * and stays as last set within a test.
 */
#include "engine/physics/register.hpp"
#include "physics_fixture.hpp"

#include "engine/physics/body.hpp"

#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>

#include <algorithm>
#include <random>

namespace physics_test {
namespace {

class PhysicsQueries : public PhysicsTest {
 protected:
  // The near faces lie at z = 1.5, 4.5 and 19.5. Only the zone is a trigger, and only "far" is off
  // layer 0.
  void SetUp() override {
    PhysicsTest::SetUp();
    box("zone", {0, 0, 2}, {1, 1, 1}, 0, true);
    box("wall", {0, 0, 5}, {4, 4, 1});
    box("far", {0, 0, 20}, {4, 4, 1}, 3);
  }
};

struct RayCase {
  const char* label;
  Vec3 origin;
  Vec3 direction;
  float max_distance;
  std::uint32_t mask;
  bool hit_triggers;
  const char* expect;  // nullptr: no hit
  // Measured in world units whatever the length of the direction; not read when no hit is
  // expected.
  float distance;
};

TEST_F(PhysicsQueries, RaycastCases) {
  // The direction of length 7 must still give 4.5. The mask ~1u clears bit 0 and so leaves only
  // "far". The ray that starts in the wall must not report it, and its mask keeps "far" out of the
  // answer.
  const RayCase cases[] = {
      {"trigger first", {0, 0, 0}, {0, 0, 1}, 100, all_layers, true, "zone", 1.5f},
      {"triggers ignored", {0, 0, 0}, {0, 0, 1}, 100, all_layers, false, "wall", 4.5f},
      {"unit length not needed", {0, 0, 0}, {0, 0, 7}, 100, all_layers, false, "wall", 4.5f},
      {"mask skips layer 0", {0, 0, 0}, {0, 0, 1}, 100, ~1u, true, "far", 19.5f},
      {"beyond max distance", {0, 0, 0}, {0, 0, 1}, 4, all_layers, false, nullptr, 0},
      {"empty mask", {0, 0, 0}, {0, 0, 1}, 100, 0, true, nullptr, 0},
      {"zero direction", {0, 0, 0}, {0, 0, 0}, 100, all_layers, true, nullptr, 0},
      {"starts inside", {0, 0, 5}, {0, 0, 1}, 100, 1u, true, nullptr, 0},
      {"side miss", {3, 0, 0}, {0, 0, 1}, 100, all_layers, true, nullptr, 0},
  };
  for (const RayCase& c : cases) {
    SCOPED_TRACE(c.label);
    physics.queries_hit_triggers = c.hit_triggers;
    RaycastHit hit;
    const bool got = physics.raycast(c.origin, c.direction, c.max_distance, c.mask, &hit);
    // Asserted because the checks below read the hit, which has no object to look at after a miss.
    ASSERT_EQ(got, c.expect != nullptr);
    if (!got) continue;
    EXPECT_EQ(hit.object->name, c.expect);
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
    // Valid because every ray in the table that hits runs along +z.
    EXPECT_NEAR(hit.point.z, c.origin.z + c.distance, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
    EXPECT_EQ(hit.collider.get(), hit.object->get_component<BoxCollider>());
  }
}

// Boxes are met by the exact slab test rather than Bullet's iterative sweep of a point: over turned, scaled boxes the
// two agree on what is hit, but for rays grazing an edge within Bullet's tolerance, and the engine's point lies on
// the face.
TEST(PhysicsBoxRays, TurnedBoxesAreMetWhereBulletFindsThemAndExactlyOnTheirFaces) {
  World world;
  world.log.set_stderr(false);
  register_physics_types();
  PhysicsWorld& physics = world.add_service<PhysicsWorld>();
  // The fixed seed repeats the same boxes and rays on a given standard library, so the ray number
  // printed with a failure can be found again.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  for (int i = 0; i < 12; ++i) {
    SceneObject& o = world.create_object("box");
    o.set_position_and_rotation({u(rng) * 20.0f, u(rng) * 2.0f, u(rng) * 20.0f},
                                euler(u(rng) * 90, u(rng) * 180, u(rng) * 90));
    // Scales stay between 0.5 and 3 and sizes above zero, so no box is flat or mirrored.
    o.set_local_scale({1.5f + u(rng), 1.0f, 2.0f + u(rng)});
    o.add_component<BoxCollider>().size = {2.0f + u(rng), 0.5f + u(rng) * 0.2f, 3.0f};
  }
  // The rayTest call below goes straight to Bullet, past PhysicsWorld, so the boxes are brought up
  // to date first.
  physics.sync();
  // How far a point lies outside the nearest box, along the box's axes: 0 on a face.
  const auto outside = [&](Vec3 p) {
    float nearest = 1e9f;
    world.for_each_object([&](SceneObject& o) {
      // Multiplying by the scale turns local units back into world lengths along the box's axes.
      // With half sizes (1, 0.25, 1.5), the local point (1.02, 0, 0) at scale 1 gives (0.02,
      // -0.25, -1.5), whose largest part is 0.02. Inside a box all three are negative.
      const Vec3 out = glm::abs(o.inverse_transform_point(p) * o.lossy_scale()) -
                       o.get_component<BoxCollider>()->size * o.lossy_scale() * 0.5f;
      nearest = std::min(nearest, std::max({out.x, out.y, out.z}));
    });
    return nearest;
  };
  int hits = 0, grazes = 0;
  for (int i = 0; i < 400; ++i) {
    // Rays start above every box and drop 20 with a slight slant, enough to pass through the whole
    // layer of boxes.
    const Vec3 from{u(rng) * 25.0f, 8.0f + u(rng), u(rng) * 25.0f};
    const Vec3 to = from + Vec3{u(rng) * 3.0f, -20.0f, u(rng) * 3.0f};
    btCollisionWorld::ClosestRayResultCallback bullet_cb(to_bt(from), to_bt(to));
    physics.bullet_world().rayTest(to_bt(from), to_bt(to), bullet_cb);
    RaycastHit hit;
    // The same end points as for Bullet: the direction need not be unit length, but the distance
    // must be limited to the segment.
    const bool got = physics.raycast(from, to - from, glm::length(to - from), all_layers, &hit);
    if (got != bullet_cb.hasHit()) {
      // The two may differ in one way only: Bullet reports a hit and the engine does not. Such a
      // point must still lie close to a box.
      ASSERT_TRUE(bullet_cb.hasHit()) << i;
      ++grazes;
      EXPECT_LT(outside(to_vec(bullet_cb.m_hitPointWorld)), 0.02f) << i;
      continue;
    }
    if (!got) continue;
    ++hits;
    // Bullet's point lies within its tolerance of the face, and so nearer along a ray at a glancing angle.
    EXPECT_LT(std::abs(outside(to_vec(bullet_cb.m_hitPointWorld))), 0.02f) << i;
    // Bullet gives a fraction of the segment, so its length turns that into a distance.
    EXPECT_NEAR(hit.distance, bullet_cb.m_closestHitFraction * glm::length(to - from), 0.2f) << i;
    EXPECT_GT(glm::dot(hit.normal, glm::normalize(to_vec(bullet_cb.m_hitNormalWorld))), 0.99f) << i;
    EXPECT_NEAR(outside(hit.point), 0.0f, 1e-4f) << i;
  }
  // Guards against rays that nearly all miss, which would leave the checks above with little to
  // prove. Disagreements must stay under 5 in 400.
  EXPECT_GT(hits, 20);
  EXPECT_LT(grazes, 5);
}

TEST_F(PhysicsQueries, RaycastAllIsNearestFirst) {
  std::vector<RaycastHit> hits;
  ASSERT_EQ(physics.raycast_all({0, 0, -1}, {0, 0, 1}, 100, all_layers, hits), 3);
  EXPECT_EQ(hits[0].object->name, "zone");
  EXPECT_EQ(hits[1].object->name, "wall");
  EXPECT_EQ(hits[2].object->name, "far");
  physics.queries_hit_triggers = false;
  // From z = -1 a reach of 10 ends at z = 9, short of "far", and the zone is now ignored.
  EXPECT_EQ(physics.raycast_all({0, 0, -1}, {0, 0, 1}, 10, all_layers, hits), 1);
}

TEST_F(PhysicsQueries, SpherecastCases) {
  physics.queries_hit_triggers = false;
  RaycastHit hit;
  // The ray would pass beside the wall; the sphere grazes its edge.
  ASSERT_TRUE(physics.spherecast({2.3f, 0, 0}, 0.5f, {0, 0, 1}, 100, all_layers, &hit));
  EXPECT_EQ(hit.object->name, "wall");
  EXPECT_NEAR(hit.distance, 4.1f, 0.05f);
  EXPECT_FALSE(physics.raycast({2.3f, 0, 0}, {0, 0, 1}, 15, all_layers));
  EXPECT_FALSE(physics.spherecast({2.3f, 0, 0}, 0.5f, {0, 0, 1}, 4, all_layers));
  EXPECT_FALSE(physics.spherecast({2.3f, 0, 0}, 0.5f, {0, 0, 1}, 15, 1u << 3));
  EXPECT_FALSE(physics.spherecast({0, 0, 0}, 0.5f, {0, 0, 0}, 15, all_layers));
  physics.queries_hit_triggers = true;
  ASSERT_TRUE(physics.spherecast({0, 0, 0}, 0.25f, {0, 0, 1}, 100, all_layers, &hit));
  EXPECT_EQ(hit.object->name, "zone");
  // The zone's face at 1.5 less the radius of 0.25.
  EXPECT_NEAR(hit.distance, 1.25f, 0.02f);
}

TEST_F(PhysicsQueries, CollidersFollowMovesAndDisable) {
  SceneObject& wall = *world.find("wall");
  wall.set_position({0, 0, 8});
  RaycastHit hit;
  physics.queries_hit_triggers = false;
  ASSERT_TRUE(physics.raycast({0, 0, 0}, {0, 0, 1}, 100, all_layers, &hit));
  EXPECT_NEAR(hit.distance, 7.5f, 1e-3f);
  // Rotated a quarter turn about y, the 4 x 4 x 1 wall is 4 deep along z; scaled, 8.
  wall.set_rotation(euler(0, 90, 0));
  wall.set_local_scale({2, 1, 1});
  ASSERT_TRUE(physics.raycast({0, 0, 0}, {0, 0, 1}, 100, all_layers, &hit));
  // Half of 8 in front of the centre at z = 8.
  EXPECT_NEAR(hit.distance, 4.0f, 1e-3f);
  wall.get_component<BoxCollider>()->set_enabled(false);
  ASSERT_TRUE(physics.raycast({0, 0, 0}, {0, 0, 1}, 100, all_layers, &hit));
  // With the wall's collider off, the ray goes on to the next box.
  EXPECT_EQ(hit.object->name, "far");
}

// The distance from z = 0 along +z to the first solid body, -1 for none.
float ahead(PhysicsWorld& physics, float x) {
  RaycastHit hit;
  physics.queries_hit_triggers = false;
  return physics.raycast({x, 0, 0}, {0, 0, 1}, 100, 1u << 6, &hit) ? hit.distance : -1.0f;
}

TEST_F(PhysicsQueries, EveryBodyOfAMovedObjectFollows) {
  // Two colliders on one object, a third on its child, among components that are not bodies.
  SceneObject& cart = object("cart", {0, 0, 10}, 6);
  cart.add_component<Probe>();
  auto& front = cart.add_component<BoxCollider>();
  auto& back = cart.add_component<SphereCollider>();
  back.center = {4, 0, 0};
  SceneObject& wheel = world.create_object("wheel", &cart);
  wheel.set_layer(6);
  wheel.set_local_position({8, 0, 0});
  wheel.add_component<Probe>();
  wheel.add_component<BoxCollider>();
  EXPECT_NEAR(ahead(physics, 0), 9.5f, 1e-3f);
  EXPECT_NEAR(ahead(physics, 4), 9.5f, 1e-3f);
  EXPECT_NEAR(ahead(physics, 8), 9.5f, 1e-3f);
  // Only the parent is moved; the second collider and the child's must come along.
  cart.set_position({0, 0, 20});
  EXPECT_NEAR(ahead(physics, 0), 19.5f, 1e-3f);
  EXPECT_NEAR(ahead(physics, 4), 19.5f, 1e-3f);
  EXPECT_NEAR(ahead(physics, 8), 19.5f, 1e-3f);
  // A body that left and came back is found under its object again; the one that left stays gone.
  front.set_enabled(false);
  back.set_enabled(false);
  back.set_enabled(true);
  cart.set_position({0, 0, 30});
  // The front collider is still disabled, so nothing may answer at x = 0 even though its object
  // has moved.
  EXPECT_EQ(ahead(physics, 0), -1.0f);
  EXPECT_NEAR(ahead(physics, 4), 29.5f, 1e-3f);
  front.set_enabled(true);
  cart.set_position({0, 0, 40});
  EXPECT_NEAR(ahead(physics, 0), 39.5f, 1e-3f);
  EXPECT_NEAR(ahead(physics, 8), 39.5f, 1e-3f);
}

TEST_F(PhysicsQueries, ANewObjectDoesNotInheritAGoneOnesBodies) {
  SceneObject& old_cart = object("old", {0, 0, 10}, 6);
  old_cart.add_component<BoxCollider>();
  EXPECT_NEAR(ahead(physics, 0), 9.5f, 1e-3f);
  world.destroy_immediate(old_cart);
  SceneObject& cart = object("cart", {3, 0, 10}, 6);
  cart.add_component<BoxCollider>();
  // Moving the new object would bring the old box along, or show it left behind, if its body had
  // survived. Nothing may answer at x = 0.
  cart.set_position({3, 0, 20});
  EXPECT_EQ(ahead(physics, 0), -1.0f);
  EXPECT_NEAR(ahead(physics, 3), 19.5f, 1e-3f);
}

TEST_F(PhysicsQueries, MeshColliderFollowsScale) {
  Mesh quad;
  quad.vertices = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}};
  quad.triangles = {0, 1, 2, 0, 2, 3};
  world.singleton<Assets>().add_mesh("quad", quad);
  SceneObject& ground = object("ground", {0, -2, 0});
  ground.add_component<MeshCollider>().mesh = "quad";
  RaycastHit hit;
  ASSERT_TRUE(physics.raycast({0.5f, 0, 0}, {0, -1, 0}, 10, all_layers, &hit));
  EXPECT_NEAR(hit.distance, 2.0f, 1e-3f);
  // The winding of the quad gives a normal pointing down, yet the hit reports one pointing up,
  // toward the start of the ray.
  EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f);
  EXPECT_FALSE(physics.raycast({1.5f, 0, 0}, {0, -1, 0}, 10, all_layers));
  // The quad's edge moves from x = 1 to x = 2, so the ray at 1.5 that missed before now hits.
  ground.set_local_scale({2, 1, 2});
  EXPECT_TRUE(physics.raycast({1.5f, 0, 0}, {0, -1, 0}, 10, all_layers));
}

TEST_F(PhysicsQueries, BadMeshesStayInertWithOneLine) {
  world.singleton<Assets>().add_mesh("empty", Mesh{});
  object("hollow", {0, -2, 0}).add_component<MeshCollider>().mesh = "empty";
  object("ghost", {0, -2, 0}).add_component<MeshCollider>().mesh = "nowhere";
  // The query meets both bad meshes before the two steps do, so a count of 1 below shows that the
  // complaint is not repeated.
  EXPECT_FALSE(physics.raycast({0, 0, 0}, {0, -1, 0}, 10, all_layers));
  step(2);
  EXPECT_EQ(world.log.count("MeshCollider on \"/hollow\": mesh \"empty\" has no triangles"), 1u);
  EXPECT_EQ(world.log.count("MeshCollider on \"/ghost\": no mesh named \"nowhere\""), 1u);
}

TEST_F(PhysicsQueries, OversizedCapsuleIsASphere) {
  auto& cap = object("pill", {0, 10, 0}).add_component<CapsuleCollider>();
  // Half the height is less than the radius, so no straight part is left. A sphere of radius 1 is
  // expected, and both rays must stop 4 away: 15 - 11 from above and 5 - 1 from the side.
  cap.radius = 1.0f;
  cap.height = 1.0f;
  RaycastHit hit;
  ASSERT_TRUE(physics.raycast({0, 15, 0}, {0, -1, 0}, 10, all_layers, &hit));
  EXPECT_NEAR(hit.distance, 4.0f, 1e-3f);
  ASSERT_TRUE(physics.raycast({5, 10, 0}, {-1, 0, 0}, 10, all_layers, &hit));
  EXPECT_NEAR(hit.distance, 4.0f, 1e-3f);
  EXPECT_EQ(world.log.count("radius 1 exceeds half the height 1"), 1u);
}

TEST_F(PhysicsQueries, CapsuleDirectionAndLayerMatrix) {
  auto& cap = object("log", {0, 10, 0}).add_component<CapsuleCollider>();
  cap.radius = 0.5f;
  cap.height = 4.0f;
  // Direction 0 lays the capsule along x, with its end at 4 / 2 = 2, so the ray from 5 travels 3.
  // Standing upright it would be met at 4.5.
  cap.direction = 0;
  RaycastHit hit;
  ASSERT_TRUE(physics.raycast({5, 10, 0}, {-1, 0, 0}, 10, all_layers, &hit));
  EXPECT_NEAR(hit.distance, 3.0f, 1e-3f);
  physics.set_layer_collision(2, 5, false);
  // Asked in the opposite order to show that the pair is symmetric. The next check shows that
  // layer 2 still meets itself.
  EXPECT_FALSE(physics.layers_collide(5, 2));
  EXPECT_TRUE(physics.layers_collide(2, 2));
}

TEST_F(PhysicsQueries, SceneFileColliders) {
  const std::string scene = R"({"objects": [
    {"name": "crate", "layer": 4, "position": [0, 0, 30],
     "components": [{"type": "BoxCollider", "size": [2, 2, 2], "center": [0, 0, -1]}]}
  ]})";
  ASSERT_TRUE(engine::load_scene_text(world, scene, "test").ok);
  RaycastHit hit;
  ASSERT_TRUE(physics.raycast({0, 0, 25}, {0, 0, 1}, 100, 1u << 4, &hit));
  // The centre offset puts the box between z = 28 and 30, and the ray starts at 25.
  EXPECT_NEAR(hit.distance, 3.0f, 1e-3f);
}

}  // namespace
}  // namespace physics_test
