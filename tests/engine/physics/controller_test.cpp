/*
 * Drives a CharacterController over small obstacle courses and checks where it ends and what
 * contacts it reports. SetUp puts a walker on flat ground, a test adds obstacles, and walk
 * alternates controller moves with world steps while carrying velocity from one step to the next.
 * The Probe on the same object collects the contacts. The numbers rest on a standing capsule whose
 * centre is 1 above its lowest point and whose radius is 0.5, so a wall face at x = 2 stops it
 * just short of 1.5.
 */
#include "physics_fixture.hpp"

#include <cmath>

namespace physics_test {
namespace {

// Flat ground with its top at y = 0 and an obstacle that starts at x = 2.
class PhysicsController : public PhysicsTest {
 protected:
  // The base SetUp must run first, since it registers the component types added here. The walker
  // starts at 1.1, slightly above its resting height.
  void SetUp() override {
    PhysicsTest::SetUp();
    box("ground", {0, -0.5f, 0}, {40, 1, 40});
    body = &object("walker", {0, 1.1f, 0}).add_component<CharacterController>();
    probe = &body->game_object().add_component<Probe>();
  }

  // A ramp of `degrees` rising along +x from x = 2, as a mesh.
  void ramp(float degrees) {
    const float a = glm::radians(degrees);
    // The slope is 20 long whatever the angle: at 30 degrees its top edge lies at about x = 19.3,
    // y = 10.
    const Vec3 top(2 + 20 * std::cos(a), 20 * std::sin(a), 0);
    Mesh m;
    m.vertices = {{2, 0, -5}, {2, 0, 5}, top + Vec3(0, 0, 5), top + Vec3(0, 0, -5)};
    // This winding makes both triangles face up and back toward the walker.
    m.triangles = {0, 1, 2, 0, 2, 3};
    world.singleton<Assets>().add_mesh("ramp", m);
    object("ramp", {0, 0, 0}).add_component<MeshCollider>().mesh = "ramp";
  }

  // Walks along +x as the observer does: speed on the ground, gravity always, no steering in the air.
  void walk(float speed, float seconds) {
    Vec3 velocity(0.0f);
    const float dt = world.time.fixed_delta_time;
    // Rounding keeps a quotient just under a whole number from losing a step: with steps of 0.02,
    // 3 seconds must give 150 and not 149.
    for (int i = 0; i < static_cast<int>(std::lround(seconds / dt)); ++i) {
      // Resetting the velocity on the ground drops the fall speed gathered so far. Gravity is then
      // added again, so even a standing walker presses down a little each step and keeps finding
      // the ground.
      if (body->is_grounded()) velocity = Vec3(speed, 0, 0);
      velocity.y -= 10.0f * dt;
      body->move(velocity * dt);
      step();
    }
  }
  Vec3 where() const { return body->game_object().position(); }

  CharacterController* body = nullptr;
  Probe* probe = nullptr;
};

TEST_F(PhysicsController, FallsAndLandsGrounded) {
  body->game_object().set_position({0, 3, 0});
  // Ten steps of 0.02 fall only about 0.22, so the walker is still far above the ground.
  walk(0, 0.2f);
  EXPECT_FALSE(body->is_grounded());
  walk(0, 1.5f);
  EXPECT_TRUE(body->is_grounded());
  EXPECT_TRUE(has(body->collision_flags(), CollisionFlags::below));
  // The controller rests its skin width above the surface, not on it.
  EXPECT_NEAR(where().y, 1.0f + body->skin_width, 0.02f);
  EXPECT_NEAR(body->velocity().y, 0.0f, 0.05f);
}

struct Course {
  const char* name;
  // A plain function pointer, so the lambdas in the table cannot capture anything.
  void (*build)(PhysicsController&);
  float speed;
  float min_x, max_x;  // where the walker ends
  float min_y, max_y;
};

void PrintTo(const Course& c, std::ostream* out) { *out << c.name; }

// The fixture already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base. The using declarations make the protected
// helpers public for the lambdas, which are not members. Their downcast holds because the test
// passes its own PhysicsCourses object.
class PhysicsCourses : public PhysicsController, public ::testing::WithParamInterface<Course> {
 public:
  using PhysicsController::box;
  using PhysicsController::ramp;
};

TEST_P(PhysicsCourses, EndsWhereExpected) {
  const Course& c = GetParam();
  c.build(*this);
  walk(c.speed, 3.0f);
  const Vec3 p = where();
  EXPECT_GE(p.x, c.min_x);
  EXPECT_LE(p.x, c.max_x);
  EXPECT_GE(p.y, c.min_y);
  EXPECT_LE(p.y, c.max_y);
  EXPECT_TRUE(body->is_grounded());
}

// The low step has its top at 0.25 and must lift the walker by that much, while the 0.5 step and
// the 60 degree ramp must stop it. At speed 6 a step of 0.02 covers 0.12, more than the wall's
// thickness of 0.05, so checking only the end position of each move could miss the wall.
INSTANTIATE_TEST_SUITE_P(
    PhysicsWalks, PhysicsCourses,
    ::testing::Values(Course{"ramp_30_walked_up",
                             [](PhysicsController& t) { static_cast<PhysicsCourses&>(t).ramp(30); }, 3, 6, 12, 3, 6},
                      Course{"ramp_60_stops", [](PhysicsController& t) { static_cast<PhysicsCourses&>(t).ramp(60); }, 3,
                             1.3f, 2.1f, 1.0f, 1.2f},
                      Course{"step_025_climbed",
                             [](PhysicsController& t) {
                               static_cast<PhysicsCourses&>(t).box("step", {7, 0.125f, 0}, {10, 0.25f, 10});
                             },
                             3, 5, 12, 1.3f, 1.4f},
                      Course{"step_05_stops",
                             [](PhysicsController& t) {
                               static_cast<PhysicsCourses&>(t).box("step", {7, 0.25f, 0}, {10, 0.5f, 10});
                             },
                             3, 1.3f, 1.5f, 1.0f, 1.2f},
                      Course{"thin_wall_at_6",
                             [](PhysicsController& t) {
                               static_cast<PhysicsCourses&>(t).box("wall", {2.025f, 1, 0}, {0.05f, 2, 10});
                             },
                             6, 1.3f, 1.5f, 1.0f, 1.2f}),
    [](const ::testing::TestParamInfo<Course>& info) { return std::string(info.param.name); });

TEST_F(PhysicsController, WallContactIsReported) {
  box("wall", {2.025f, 1, 0}, {0.05f, 2, 10});
  // The wall is reached in about a quarter of a second. The walker then keeps pressing against it,
  // so the last move still reports a side contact.
  walk(6, 1.0f);
  EXPECT_TRUE(has(body->collision_flags(), CollisionFlags::sides));
  // The probe hears of the ground as well, so the first contact with the wall has to be searched
  // for.
  const auto wall_hit = std::find_if(probe->contacts.begin(), probe->contacts.end(),
                                     [](const ControllerHit& h) { return h.object && h.object->name == "wall"; });
  ASSERT_NE(wall_hit, probe->contacts.end());
  EXPECT_NEAR(wall_hit->normal.x, -1.0f, 1e-3f);
  EXPECT_NEAR(wall_hit->point.x, 2.0f, 1e-2f);
  EXPECT_GT(wall_hit->move_direction.x, 0.9f);
  EXPECT_EQ(wall_hit->collider.get(), world.find("wall")->get_component<BoxCollider>());
}

TEST_F(PhysicsController, CeilingAndTinyMoves) {
  box("ceiling", {0, 2.5f, 0}, {4, 1, 4});
  EXPECT_TRUE(has(body->move({0, 1, 0}), CollisionFlags::above));
  // The underside of the ceiling is at 2.5 - 0.5 = 2, and the capsule reaches 1 above its centre.
  EXPECT_LT(where().y, 2.0f - 1.0f);
  const Vec3 before = where();
  // A move this short is ignored altogether: no contact flags, and a position that is exactly
  // equal.
  EXPECT_EQ(body->move({0.0001f, 0, 0}), CollisionFlags::none);
  EXPECT_EQ(where(), before);
}

TEST_F(PhysicsController, PushedOutOfAColliderThatMovedIn) {
  walk(0, 0.5f);
  BoxCollider& crate = box("crate", {5, 1, 0}, {1, 2, 1});
  // The crate is placed, not swept, so the overlap exists before the controller moves again. Its
  // near face is now at x = 0.3.
  crate.game_object().set_position({0.8f, 1, 0});  // now 0.2 into the capsule
  body->move({0, -0.01f, 0});
  EXPECT_LE(where().x, 0.3f + 1e-3f);
}

}  // namespace
}  // namespace physics_test
