/*
 * Moves box bodies in and out of a trigger volume and checks how the door answers: its angle, its
 * speed, whether it counts as closed, and the order of the clips it plays. The clips have distinct
 * names for unlock, move and lock, so the list of one-shots tells which step ran. Bodies are set
 * in place directly, and a frame must run before the door notices.
 */
#include "town/interaction/doors.hpp"
#include "interaction_world.hpp"

namespace interaction_test {
namespace {

using Names = std::vector<std::string>;

// A porch volume before a door at the origin whose open pose is a quarter turn about y, and two
// visitors that walk into the volume and out again.
class DoorOpener : public InteractionTest {
 protected:
  // The volume reaches 1.5 from the origin on each axis, so a body at x 0.5 is inside and one at x
  // 10 or -10 is well outside.
  void SetUp() override {
    load(R"({"objects": [
      {"name": "porch", "components": [
        {"type": "BoxCollider", "is_trigger": true, "size": [3, 3, 3]},
        {"type": "door_opener", "DoorObject": "/door", "opened_pos": "/open_pose",
         "clip_on_unlock": "tone_2s", "clip_on_move": "tone_1s", "clip_on_lock": "stereo"}]},
      {"name": "door", "position": [0, 0, 0]},
      {"name": "open_pose", "position": [0.5, 0, 0.5], "rotation": [0, 90, 0]},
      {"name": "walker", "position": [10, 0, 0], "components": [{"type": "BoxCollider", "size": [0.5, 0.5, 0.5]}]},
      {"name": "second", "position": [-10, 0, 0], "components": [{"type": "BoxCollider", "size": [0.5, 0.5, 0.5]}]}
    ]})");
    frames(2);
  }
  town::door_opener& door() { return comp<town::door_opener>("/porch"); }
  // The whole turn away from no rotation, whatever the axis; the closed door is unrotated, so 0
  // means closed and 90 fully open.
  float open_angle() { return glm::degrees(glm::angle(at("/door").rotation())); }
  void move(const std::string& path, engine::Vec3 p) { at(path).set_position(p); }
};

TEST_F(DoorOpener, OpensWhileABodyStaysAndClosesWithItsSoundsAfterItLeaves) {
  ASSERT_TRUE(world->find_path("/porch/closed_door_pos"));
  EXPECT_TRUE(door().is_closed());
  move("/walker", {0.5f, 0, 0});
  frames(1);
  EXPECT_EQ(one_shots("/porch/closed_door_pos"), (Names{"tone_2s", "tone_1s"}));  // unlock, then move
  EXPECT_FALSE(door().is_closed());
  frames(50);
  EXPECT_GT(open_angle(), 80.0f);
  // 51 frames have passed with the body inside, so the speed is about 1 + 5.1 = 6.1; the tolerance
  // allows for two steps more or less.
  EXPECT_NEAR(door().speed(), 1.0f + 0.1f * 51.0f, 0.2f);  // grows by the acceleration at every step
  move("/walker", {10, 0, 0});
  frames(1);
  EXPECT_EQ(one_shots("/porch/closed_door_pos").back(), "tone_1s");
  EXPECT_FALSE(door().is_closed());
  // The limit makes a door that never closes fail the next check instead of hanging the test.
  for (int i = 0; i < 300 && !door().is_closed(); ++i) frames(1);
  EXPECT_TRUE(door().is_closed());
  EXPECT_LT(open_angle(), 0.5f);
  EXPECT_NEAR(glm::length(at("/door").position()), 0.0f, 1e-4f);
  EXPECT_EQ(one_shots("/porch/closed_door_pos").back(), "stereo");  // the lock
}

TEST_F(DoorOpener, ASecondBodyKeepsItOpen) {
  move("/walker", {0.5f, 0, 0});
  move("/second", {-0.5f, 0, 0});
  frames(40);
  const float opened = open_angle();
  move("/walker", {10, 0, 0});
  frames(30);
  EXPECT_FALSE(door().is_closed());
  EXPECT_GE(open_angle(), opened - 0.5f);  // the stay steps of the other stop every closing task
  move("/second", {-10, 0, 0});
  frames(200);
  EXPECT_TRUE(door().is_closed());
}

// Three frames are too few for the door to close, and the unlock clip belongs to leaving the
// closed state, so coming back adds exactly one clip.
TEST_F(DoorOpener, ReenteringWhileClosingGivesNoUnlockSound) {
  move("/walker", {0.5f, 0, 0});
  frames(20);
  move("/walker", {10, 0, 0});
  frames(3);
  const std::size_t before = one_shots("/porch/closed_door_pos").size();
  move("/walker", {0.5f, 0, 0});
  frames(1);
  const Names now = one_shots("/porch/closed_door_pos");
  ASSERT_EQ(now.size(), before + 1);
  EXPECT_EQ(now.back(), "tone_1s");  // move only
}

// With both poses equal there is no distance or angle to cover, yet the door must still pass
// through opening and closing, from the unlock clip first to the lock clip last.
TEST_F(DoorOpener, ADoorAlreadyAtItsOpenPoseStillPlaysItsThreeSounds) {
  at("/open_pose").set_position({0, 0, 0});
  at("/open_pose").set_rotation(engine::Quat{1, 0, 0, 0});
  move("/walker", {0.5f, 0, 0});
  frames(2);
  move("/walker", {10, 0, 0});
  frames(5);
  EXPECT_TRUE(door().is_closed());
  const Names shots = one_shots("/porch/closed_door_pos");
  EXPECT_EQ(shots.front(), "tone_2s");
  EXPECT_EQ(shots.back(), "stereo");
}

}  // namespace
}  // namespace interaction_test
