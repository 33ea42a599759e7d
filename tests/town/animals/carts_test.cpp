// Carts made at their pullers, aligned on their hitch, pinned to it while the puller drives a curve,
// removed with it; the small pin and push components.
#include "town/animals/carts.hpp"
#include "engine/physics/joints.hpp"
#include "tests/support/world_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using engine::Vec3;

// A two-wheeled cart: body, shafts fixed to it, wheels on hinges, a kinematic hitch at the front
// of the shafts held by a ball joint.
const std::string cart_template = R"(
  {"name": "cart", "template": true, "components": [{"type": "attach_cart_to_moving_GO"}], "children": [
    {"name": "body", "position": [0, 0.9, -2.2],
     "components": [{"type": "BoxCollider", "size": [1.4, 0.5, 1.8]}, {"type": "Rigidbody", "mass": 60}]},
    {"name": "shafts", "position": [0, 0.85, -0.75],
     "components": [{"type": "BoxCollider", "size": [1.1, 0.1, 1.5]}, {"type": "Rigidbody", "mass": 10},
                    {"type": "FixedJoint", "connected_body": "/cart/body"},
                    {"type": "BallJoint", "connected_body": "/cart/_attache", "anchor": [0, 0, 0.75]}]},
    {"name": "wheel_l", "position": [-0.85, 0.5, -2.2],
     "components": [{"type": "SphereCollider", "radius": 0.5}, {"type": "Rigidbody", "mass": 10},
                    {"type": "HingeJoint", "connected_body": "/cart/body", "axis": [1, 0, 0]}]},
    {"name": "wheel_r", "position": [0.85, 0.5, -2.2],
     "components": [{"type": "SphereCollider", "radius": 0.5}, {"type": "Rigidbody", "mass": 10},
                    {"type": "HingeJoint", "connected_body": "/cart/body", "axis": [1, 0, 0]}]},
    {"name": "_attache", "position": [0, 0.85, 0],
     "components": [{"type": "SphereCollider", "radius": 0.1}, {"type": "Rigidbody", "is_kinematic": true}]}]})";

// The slab is 1 high and centred at y = -0.5, so its top lies at y = 0. Wheels of radius 0.5 that
// start at y = 0.5 therefore just touch it.
const char* ground = R"({"name": "ground", "position": [0, -0.5, 0],
  "components": [{"type": "BoxCollider", "size": [200, 1, 200]}]})";

// Builds a scene from the ground, the cart template and a horse at the hitch's own height of 0.85.
// `puller_fields` is pasted straight after the cart_template value, so it is either empty or
// starts with a comma, as in `, "InitialAngles": [0, 180, 0]`; otherwise the JSON would not parse.
std::string scene(const std::string& puller_fields) {
  return std::string(R"({"objects": [)") + ground + "," + cart_template + R"(,
    {"name": "horse", "position": [3, 0.85, 2], "rotation": [0, 90, 0],
     "components": [{"type": "cart_creator", "cart_template": "/cart")" +
         puller_fields + "}]}]}";
}

class CartTest : public testing_support::WorldTest {
 protected:
  // Asks the horse's component afresh at each call, so a test sees the current cart after a
  // disable and enable. It gives null while there is none, and hitch() dereferences it without a
  // check, so call that only while a cart exists.
  engine::SceneObject* cart() { return comp<town::cart_creator>("/horse").cart(); }
  engine::SceneObject* hitch() { return cart()->get_component<town::attach_cart_to_moving_GO>()->hitch(); }
};

// Checks two tolerances that differ on purpose: the kinematic hitch has to sit on the puller to
// 1e-4 in every frame, while the shafts are dynamic and only follow through their ball joint, so
// they are allowed some lag.
TEST_F(CartTest, CartMadeAtThePullerKeepsItsHitchOnItAlongACurve) {
  load(scene(""));
  frames(1);
  ASSERT_NE(cart(), nullptr);

  EXPECT_EQ(cart()->get_component<town::attach_cart_to_moving_GO>()->Tracteur, at("/horse").ref());
  EXPECT_NEAR(glm::distance(hitch()->position(), at("/horse").position()), 0.0f, 1e-4f);
  // The cart's body lies behind the puller, which faces +x.
  EXPECT_LT(cart()->find_child("body")->position().x, at("/horse").position().x - 1.5f);

  // A quarter circle of radius 8 at 1.5 units per second, turning the puller along it.
  engine::SceneObject& horse = at("/horse");
  // Eight units to the side of the horse's start at (3, 0.85, 2). At i = 0 the formula below gives
  // exactly that place and a yaw of 90, so the drive begins without a jump that would jerk the
  // joints.
  const Vec3 centre(3.0f, 0.85f, 10.0f);
  float worst = 0.0f;
  for (int i = 0; i < 600; ++i) {
    // Arc length over radius: 0.03 units per frame on a radius of 8 is 0.00375 radians, which
    // makes about 2.25 radians at the last frame. Yaw 90 - a keeps the puller facing along the
    // tangent (cos a, 0, sin a).
    const float a = 1.5f / 8.0f * 0.02f * static_cast<float>(i);
    horse.set_position_and_rotation(centre + Vec3(8.0f * std::sin(a), 0.0f, -8.0f * std::cos(a)),
                                    engine::euler(0.0f, 90.0f - glm::degrees(a), 0.0f));
    frames(1);
    // The shafts' ball joint anchor in world space. The shafts sit at z = -0.75 in the cart, so
    // 0.75 ahead of them is z = 0, where the hitch is; the distance to the horse is thus how far
    // the joint has been pulled apart.
    const Vec3 shaft_front = cart()->find_child("shafts")->transform_point(Vec3(0.0f, 0.0f, 0.75f));
    worst = std::max(worst, glm::distance(shaft_front, horse.position()));
    ASSERT_NEAR(glm::distance(hitch()->position(), horse.position()), 0.0f, 1e-4f) << "frame " << i;
  }
  EXPECT_LT(worst, 0.15f);
  // The wheels roll on the ground and stay on their axle.
  for (const char* w : {"wheel_l", "wheel_r"}) {
    EXPECT_NEAR(cart()->find_child(w)->position().y, 0.5f, 0.08f) << w;
    // Measured in the body's own space, so the cart's heading does not matter: the hinges should
    // keep each wheel 0.85 to its side, whichever the sign.
    const Vec3 on_body = cart()->find_child("body")->inverse_transform_point(cart()->find_child(w)->position());
    EXPECT_NEAR(std::abs(on_body.x), 0.85f, 0.05f) << w;
  }
}

// Follows the cart's lifetime through the puller's active state. Both the removal and the new cart
// are checked right after set_active, before any frame runs.
TEST_F(CartTest, DisablingThePullerRemovesTheCartAndEnablingMakesAFreshOne) {
  load(scene(""));
  frames(5);
  engine::SceneObject* first = cart();
  ASSERT_NE(first, nullptr);
  // Taken while the cart is alive, because `first` dangles once the puller is disabled; the
  // reference then reads as empty instead.
  const engine::ObjectRef first_ref = first->ref();
  at("/horse").set_active(false);
  EXPECT_FALSE(first_ref.get());
  EXPECT_EQ(cart(), nullptr);
  frames(2);
  // Moved while inactive, so the fresh cart has to be hitched at the new place and not where the
  // first one was made.
  at("/horse").set_position(Vec3(-20.0f, 0.85f, 5.0f));
  at("/horse").set_active(true);
  ASSERT_NE(cart(), nullptr);
  frames(2);
  EXPECT_NEAR(glm::distance(hitch()->position(), Vec3(-20.0f, 0.85f, 5.0f)), 0.0f, 1e-4f);
}

TEST_F(CartTest, InitialAnglesTurnTheCartOnTopOfThePullersRotation) {
  load(scene(R"(, "InitialAngles": [0, 180, 0])"));
  frames(1);
  // The horse's yaw of 90 plus the initial 180 gives 270, so the cart faces -x while the horse
  // faces +x.
  const Vec3 forward = cart()->forward();
  EXPECT_NEAR(glm::distance(forward, -at("/horse").forward()), 0.0f, 1e-4f);
}

// Two hitches: the later in hierarchy order is the one pinned.
TEST_F(CartTest, TheLastHitchInHierarchyOrderWins) {
  // This cart is no template and has no creator: Tracteur names the puller directly. Depth first,
  // the walk meets /cart/a/_attache before /cart/_attache, so the shallower hitch is the later
  // one.
  load(R"({"objects": [
    {"name": "cart", "components": [{"type": "attach_cart_to_moving_GO", "Tracteur": "/puller"}], "children": [
      {"name": "a", "children": [{"name": "_attache", "position": [0, 0, 1]}]},
      {"name": "_attache", "position": [0, 0, 2]}]},
    {"name": "puller", "position": [5, 0, 5]}]})");
  frames(1);
  auto& link = comp<town::attach_cart_to_moving_GO>("/cart");
  EXPECT_EQ(link.hitch(), &at("/cart/_attache"));
  EXPECT_EQ(at("/cart/_attache").position(), Vec3(5, 0, 5));
  // The hitch that lost keeps its own place, which also shows that the cart's root was not moved
  // to the puller.
  EXPECT_EQ(at("/cart/a/_attache").position(), Vec3(0, 0, 1));
}

// One scene holds three separate mistakes: a cart without a hitch, a template without the link
// component, and a puller that names no template. They sit side by side to show that each is
// reported under its own object.
TEST_F(CartTest, BadCartsLogOneLineNamingTheObject) {
  load(std::string(R"({"objects": [)") + ground + R"(,
    {"name": "plain", "template": true, "components": [{"type": "attach_cart_to_moving_GO"}],
     "children": [{"name": "box", "components": [{"type": "BoxCollider"}, {"type": "Rigidbody"}]}]},
    {"name": "unlinked", "template": true},
    {"name": "puller_a", "position": [0, 1, 0], "components": [{"type": "cart_creator", "cart_template": "/plain"}]},
    {"name": "puller_b", "position": [9, 1, 0], "components": [{"type": "cart_creator", "cart_template": "/unlinked"}]},
    {"name": "puller_c", "components": [{"type": "cart_creator"}]}]})");
  frames(3);
  EXPECT_TRUE(world->log.contains("attach_cart_to_moving_GO on \"/plain\": no \"_attache\" descendant"));
  EXPECT_TRUE(world->log.contains(
      "cart_creator on \"/puller_b\": the cart template \"/unlinked\" has no attach_cart_to_moving_GO"));
  EXPECT_TRUE(world->log.contains("cart_creator on \"/puller_c\": no cart_template; the puller is removed"));
  // Only the missing template is checked to cost the puller its object; the puller whose cart
  // lacks a hitch stays in the scene.
  EXPECT_EQ(world->find_path("/puller_c", true), nullptr);
  EXPECT_NE(world->find_path("/puller_a", true), nullptr);
}

TEST_F(CartTest, PullerPinsAndMovahedPushesForward) {
  load(R"({"objects": [
    {"name": "leader", "position": [1, 2, 3]},
    {"name": "follower", "rotation": [0, 40, 0], "components": [{"type": "cart_puller", "parent_puller": "/leader"}]},
    {"name": "boat", "rotation": [0, 90, 0], "components": [{"type": "movahed", "vitesse": 10}]}]})");
  // Fifty frames of 0.02 s make one second, in which a `vitesse` of 10 moves the boat one unit.
  // The follower takes the leader's position but keeps its own yaw of 40.
  frames(50);
  EXPECT_EQ(at("/follower").position(), Vec3(1, 2, 3));
  EXPECT_NEAR(at("/follower").euler_angles().y, 40.0f, 1e-3f);
  EXPECT_NEAR(at("/boat").position().x, 1.0f, 1e-4f);  // one unit in one second along +x
  EXPECT_NEAR(at("/boat").position().z, 0.0f, 1e-4f);
}

}  // namespace
