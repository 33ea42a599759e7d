// Dynamic and kinematic bodies, joints, and what the character controller makes of them.
#include "engine/assets/assets.hpp"
#include "engine/physics/character_controller.hpp"
#include "engine/physics/joints.hpp"
#include "engine/physics/rigid_body.hpp"
#include "tests/support/world_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using engine::Vec3;

// Counts what a trigger hears.
class TriggerCount : public engine::Component {
 public:
  int entered = 0, left = 0;
  // Binds message names to methods. These handlers take no argument, although the same messages
  // can also be handled with the other object as a parameter.
  static void describe(engine::TypeBuilder<TriggerCount>& t) {
    t.handler<&TriggerCount::on_entered>("on_body_entered").handler<&TriggerCount::on_left>("on_body_left");
  }
  void on_entered() { ++entered; }
  void on_left() { ++left; }
};

class DynamicsTest : public testing_support::WorldTest {
 protected:
  // Dereferenced without a check, so the fixture's world must already have the physics service.
  engine::PhysicsWorld& physics() { return *world->find_service<engine::PhysicsWorld>(); }
  bool logged(const std::string& part) const { return world->log.contains(part); }
};

// Spliced into the scene texts below as the first object, with a comma added after it. The top
// face is at y = 0, and with no layer given it counts as layer 0.
const char* ground = R"({"name": "ground", "position": [0, -0.5, 0],
  "components": [{"type": "BoxCollider", "size": [40, 1, 40]}]})";

TEST_F(DynamicsTest, BoxFallsUnderGravityAndRestsOnTheGround) {
  load(std::string(R"({"objects": [)") + ground + R"(,
    {"name": "crate", "position": [0, 3, 0],
     "components": [{"type": "BoxCollider", "size": [1, 1, 1]}, {"type": "Rigidbody", "mass": 20}]},
    {"name": "floating", "position": [5, 3, 0],
     "components": [{"type": "BoxCollider"}, {"type": "Rigidbody", "use_gravity": false}]}]})");
  frames(10);
  // Free fall for 0.2 s: about g t² / 2 below the start.
  EXPECT_NEAR(at("/crate").position().y, 3.0f - 0.5f * 9.81f * 0.2f * 0.2f, 0.05f);
  frames(150);
  // Half the crate's height above the ground. The fall of 2.5 takes about 0.7 s, so most of the
  // 150 frames are for settling.
  EXPECT_NEAR(at("/crate").position().y, 0.5f, 0.03f);
  EXPECT_LT(glm::length(comp<engine::Rigidbody>("/crate").velocity()), 0.05f);
  EXPECT_NEAR(at("/floating").position().y, 3.0f, 1e-4f);
  // The crate and the floating box; the ground has a collider but no Rigidbody and is not counted.
  EXPECT_EQ(physics().rigid_body_count(), 2u);
}

// A body falling through a trigger volume is reported entering and leaving it, at the steps it does.
TEST_F(DynamicsTest, FallingBodyEntersAndLeavesATrigger) {
  // Must come before load, because the scene text names the component by this string.
  engine::register_type<TriggerCount>("DynamicsTestTriggerCount");
  load(R"({"objects": [
    {"name": "gate", "position": [0, 5, 0],
     "components": [{"type": "BoxCollider", "size": [4, 0.5, 4], "is_trigger": true}, {"type": "DynamicsTestTriggerCount"}]},
    {"name": "stone", "position": [0, 8, 0], "components": [{"type": "SphereCollider", "radius": 0.2}, {"type": "Rigidbody"}]}]})");
  auto& count = comp<TriggerCount>("/gate");
  int frame_in = -1;
  // Stops at the first exit, or after 100 frames if none is heard. The stone needs about 42 frames
  // of 0.02 s to fall clear.
  for (int i = 0; i < 100 && count.left == 0; ++i) {
    frames(1);
    // The frame_in guard limits the height check to the first frame after the entry. Contact
    // begins with the stone's centre at 5.25 + 0.2 = 5.45, so a higher position would mean the
    // entry was reported too early.
    if (count.entered == 1 && frame_in < 0) {
      frame_in = i;
      EXPECT_LT(at("/stone").position().y, 5.25f + 0.2f + 0.01f);
    }
  }
  EXPECT_EQ(count.entered, 1);
  EXPECT_EQ(count.left, 1);
  // The stone is clear of the volume once its centre is below 4.55; the bound allows 0.3 above
  // that.
  EXPECT_LT(at("/stone").position().y, 4.75f - 0.2f + 0.3f);
}

// Disabling a body mid-fall leaves a still collider and drops its joint; enabling it brings both back,
// the joint holding the two as they are then.
TEST_F(DynamicsTest, DisablingARigidbodyStopsItAndEnablingLetsItFallAgain) {
  load(R"({"objects": [
    {"name": "crate", "position": [0, 10, 0], "components": [{"type": "BoxCollider"}, {"type": "Rigidbody"}]},
    {"name": "tail", "position": [0, 10, -1.5],
     "components": [{"type": "SphereCollider", "radius": 0.2}, {"type": "Rigidbody"},
                    {"type": "BallJoint", "connected_body": "/crate", "anchor": [0, 0, 0.75]}]}]})");
  frames(20);
  auto& body = comp<engine::Rigidbody>("/crate");
  body.set_enabled(false);
  // One frame lets the change take effect before the height is recorded.
  frames(1);
  const float y = at("/crate").position().y;
  frames(20);
  EXPECT_FLOAT_EQ(at("/crate").position().y, y);
  EXPECT_FALSE(body.has_body());
  // The joint sits on the tail, whose own body stays enabled; losing the crate's body is enough to
  // drop it.
  EXPECT_FALSE(comp<engine::BallJoint>("/tail").is_built());
  body.set_enabled(true);
  frames(1);
  EXPECT_TRUE(comp<engine::BallJoint>("/tail").is_built());
  // Measured again after the rebuild, because the tail was free while the crate stood still and
  // the two no longer lie as the scene placed them. Working in the crate's own space leaves their
  // common fall out of the comparison.
  const engine::Vec3 anchor = at("/crate").inverse_transform_point(at("/tail").transform_point(Vec3(0, 0, 0.75f)));
  frames(20);
  // 20 frames are 0.4 s, which gives a fall of about 0.78 from rest.
  EXPECT_LT(at("/crate").position().y, y - 0.5f);
  const engine::Vec3 now = at("/crate").inverse_transform_point(at("/tail").transform_point(Vec3(0, 0, 0.75f)));
  EXPECT_LT(glm::distance(now, anchor), 0.05f);
}

TEST_F(DynamicsTest, LayersThatDoNotMeetLetABodyFallThrough) {
  load(std::string(R"({"objects": [)") + ground + R"(,
    {"name": "ghost", "layer": 5, "position": [0, 2, 0],
     "components": [{"type": "BoxCollider"}, {"type": "Rigidbody"}]}]})");
  // Set before the first frame, so the pair never gets to touch. If the ground held the box, it
  // would rest near y = 0.5; in 2 s of free fall it drops almost 20.
  physics().set_layer_collision(0, 5, false);
  frames(100);
  EXPECT_LT(at("/ghost").position().y, -5.0f);
}

// A kinematic hitch moved by position each step drags what hangs on it by a ball joint.
TEST_F(DynamicsTest, KinematicBodyPinnedByPositionDragsABallJointedBody) {
  load(std::string(R"({"objects": [)") + ground + R"(,
    {"name": "hitch", "position": [0, 1, 0],
     "components": [{"type": "SphereCollider", "radius": 0.1}, {"type": "Rigidbody", "is_kinematic": true}]},
    {"name": "sledge", "position": [0, 0.3, -1.5],
     "components": [{"type": "BoxCollider", "size": [0.6, 0.6, 1.0]}, {"type": "Rigidbody", "mass": 5},
                    {"type": "BallJoint", "connected_body": "/hitch", "anchor": [0, 0.7, 1.5]}]}]})");
  frames(5);
  // The anchor (0, 0.7, 1.5) from the sledge at (0, 0.3, -1.5) falls on the hitch at (0, 1, 0), so
  // the joint starts without strain.
  ASSERT_TRUE(comp<engine::BallJoint>("/sledge").is_built());
  engine::SceneObject& hitch = at("/hitch");
  engine::SceneObject& sledge = at("/sledge");
  for (int i = 0; i < 300; ++i) {
    // The new position is set before each frame so that the step sees the hitch move. It starts at
    // its old place and ends at z = 5.98.
    hitch.set_position(Vec3(0.0f, 1.0f, 0.02f * static_cast<float>(i)));  // 1 m/s forward
    frames(1);
  }
  const Vec3 anchor = sledge.transform_point(Vec3(0.0f, 0.7f, 1.5f));
  EXPECT_LT(glm::distance(anchor, hitch.position()), 0.1f);
  // Trailing 1.5 behind the hitch would put the sledge near 4.5, so 3 leaves room for swaying but
  // not for being left behind.
  EXPECT_GT(sledge.position().z, 3.0f);
}

// A pendulum on a hinge about x swings in the y-z plane at a fixed distance from its pin.
TEST_F(DynamicsTest, HingeKeepsItsAxisAndItsPin) {
  load(R"({"objects": [
    {"name": "bob", "position": [0, 5, 1],
     "components": [{"type": "SphereCollider", "radius": 0.2}, {"type": "Rigidbody"},
                    {"type": "HingeJoint", "anchor": [0, 0, -1], "axis": [1, 0, 0]}]}]})");
  at("/bob").set_position(Vec3(0.0f, 5.0f, 1.0f));
  // Starts above any height the bob can reach, so the first frame replaces it.
  float lowest = 10.0f;
  for (int i = 0; i < 200; ++i) {
    frames(1);
    const Vec3 p = at("/bob").position();
    lowest = std::min(lowest, p.y);
    EXPECT_NEAR(p.x, 0.0f, 1e-3f);
    // The anchor puts the pin at (0, 5, 0), a distance of 1 from the bob. Checking every frame
    // catches a stretch that an end check would miss.
    EXPECT_NEAR(glm::distance(p, Vec3(0.0f, 5.0f, 0.0f)), 1.0f, 0.02f);
  }
  // The lowest point of the circle is y = 4.
  EXPECT_LT(lowest, 4.1f);  // it swung down through the bottom
}

TEST_F(DynamicsTest, FixedJointHoldsTwoBodiesAsTheyWere) {
  load(std::string(R"({"objects": [)") + ground + R"(,
    {"name": "a", "position": [0, 2, 0], "components": [{"type": "BoxCollider"}, {"type": "Rigidbody"}]},
    {"name": "b", "position": [1.5, 2.5, 0], "rotation": [0, 30, 0],
     "components": [{"type": "BoxCollider", "size": [0.5, 0.5, 0.5]}, {"type": "Rigidbody"},
                    {"type": "FixedJoint", "connected_body": "/a"}]}]})");
  // Taken before the first frame and in the space of "a". The pair may tip over on landing without
  // changing this value, so only a slip in the joint shows.
  const Vec3 local = at("/a").inverse_transform_point(at("/b").position());
  frames(150);
  EXPECT_LT(at("/a").position().y, 1.0f);  // they fell together
  EXPECT_LT(glm::distance(at("/a").inverse_transform_point(at("/b").position()), local), 0.03f);
}

// The observer meets a wheel as an obstacle: it neither walks into it nor pushes it through a wall,
// and a wheel rolling at it stops at its capsule.
TEST_F(DynamicsTest, ControllerNeitherEntersNorPushesDynamicBodies) {
  load(std::string(R"({"objects": [)") + ground + R"(,
    {"name": "wall", "position": [3, 1, 0], "components": [{"type": "BoxCollider", "size": [0.2, 2, 4]}]},
    {"name": "wheel", "position": [2.3, 0.5, 0],
     "components": [{"type": "SphereCollider", "radius": 0.5}, {"type": "Rigidbody", "mass": 10}]},
    {"name": "walker", "position": [0, 1.0, 0], "components": [{"type": "CharacterController", "radius": 0.4}]}]})");
  frames(20);
  auto& walker = comp<engine::CharacterController>("/walker");
  for (int i = 0; i < 200; ++i) {
    // The walker tries to cover 10 units in all, far more than the way to the wheel, so it spends
    // most of the loop pushing. The downward part keeps it on the ground.
    walker.move(Vec3(0.05f, -0.1f, 0.0f));
    frames(1);
  }
  const Vec3 wheel = at("/wheel").position();
  // The wall's near face is at 3 - 0.1 = 2.9, and the wheel's radius is 0.5.
  EXPECT_LT(wheel.x + 0.5f, 2.9f + 0.02f);  // not into the wall
  // The offset of 0.5 brings the walker's centre down to about the height of the wheel's. The
  // radii add up to 0.5 + 0.4 = 0.9, with 0.05 allowed for overlap.
  EXPECT_GE(glm::distance(wheel, at("/walker").position() + Vec3(0.0f, -0.5f, 0.0f)), 0.85f);

  // The second half comes from the other side. In 2 s at speed 4 the wheel could travel 8 units,
  // well past the walker, which makes no moves now and must block it by standing there.
  at("/wheel").set_position(Vec3(-3.0f, 0.5f, 0.0f));
  comp<engine::Rigidbody>("/wheel").set_velocity(Vec3(4.0f, 0.0f, 0.0f));
  frames(100);
  const Vec3 w = at("/wheel").position();
  const Vec3 feet = at("/walker").position() + Vec3(0.0f, -0.5f, 0.0f);
  // Heights are dropped, so only the gap on the ground plane counts.
  EXPECT_GE(glm::distance(Vec3(w.x, 0.0f, w.z), Vec3(feet.x, 0.0f, feet.z)), 0.85f);
}

TEST_F(DynamicsTest, BadBodiesAndJointsLogOneLineNamingTheObject) {
  load(R"({"objects": [
    {"name": "bare", "components": [{"type": "Rigidbody"}]},
    {"name": "lonely", "components": [{"type": "HingeJoint"}]},
    {"name": "meshy", "components": [{"type": "MeshCollider", "mesh": "meshes/cube.obj"}, {"type": "Rigidbody"}]},
    {"name": "dangling", "components": [{"type": "BoxCollider"}, {"type": "Rigidbody"},
                                        {"type": "BallJoint", "connected_body": "/bare"}]}]})");
  // Set after loading but before the first frame, so the mesh can be found when the bodies are
  // built. The error for "meshy" must be about moving a mesh, not about a missing one.
  world->singleton<engine::Assets>().set_root(TOWN_CONTENT_DIR);
  frames(3);
  EXPECT_TRUE(logged("Rigidbody on \"/bare\": no solid collider"));
  EXPECT_TRUE(logged("HingeJoint on \"/lonely\": no Rigidbody"));
  EXPECT_TRUE(logged("Rigidbody on \"/meshy\": a mesh or terrain collider cannot be moved"));
  // "bare" does have the component, but without a collider it gets no body, and the joint treats
  // that as having none.
  EXPECT_TRUE(logged("BallJoint on \"/dangling\": the connected body has no Rigidbody"));
  EXPECT_FALSE(comp<engine::BallJoint>("/dangling").is_built());
  // The failed joint must not spoil the position of an object whose own body is valid.
  EXPECT_TRUE(std::isfinite(at("/dangling").position().y));
}

}  // namespace
