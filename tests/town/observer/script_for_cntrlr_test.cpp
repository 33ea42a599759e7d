/*
 * Checks how script_for_cntrlr moves and turns an observer under gravity, keys, mouse and touches.
 * The tests put the observer on the floor of flat_scene, feed scripted input, run frames and
 * compare the component's state with the object's place and rotation. Modes and speeds are
 * switched by messages to the observer, while the joystick's press and release are called
 * directly. Input has to be fed before the frame that is to see it, and the tests that walk or
 * jump let the observer land first, because keys do not steer in the air.
 */
#include "town/observer/script_for_cntrlr.hpp"

#include "tests/town/observer/observer_world.hpp"

#include <fmt/format.h>

namespace town {
namespace {

using engine::Key;
using engine::TouchPhase;
using engine::Vec2;
using engine::Vec3;

// A flat floor whose top is y = 0, an observer standing at `start` and a joystick control over the
// bottom-left corner of the 1280 x 720 screen.
std::string flat_scene(Vec3 start, float speed = 3.0f) {
  return fmt::format(R"({{"objects": [
    {{"name": "floor", "position": [0, -0.5, 0],
      "components": [{{"type": "BoxCollider", "size": [200, 1, 200]}}]}},
    {{"name": "joystick", "components": [{{"type": "HudButton", "rect": [0, 520, 200, 200]}}]}},
    {{"name": "observer", "layer": 8, "position": [{}, {}, {}],
      "components": [
        {{"type": "CharacterController", "radius": 0.3, "height": 1.8}},
        {{"type": "script_for_cntrlr", "speed": {}}}],
      "children": [{{"name": "cam", "position": [0, 0.7, 0],
                     "components": [{{"type": "Camera", "main": true}}]}}]}}
  ]}})",
                     start.x, start.y, start.z, speed);
}

class ControllerTest : public ::testing::Test {
 protected:
  void SetUp() override { w.load(flat_scene(Vec3(0.0f, 0.95f, 0.0f))); }

  script_for_cntrlr& ctrl() { return w.component<script_for_cntrlr>("/observer"); }
  engine::SceneObject& observer() { return w.object("/observer"); }
  void settle() { w.run(10); }

  testing::ObserverWorld w;
};

TEST_F(ControllerTest, FallsUnderGravityAndLands) {
  w.object("/observer").set_position(Vec3(0.0f, 3.0f, 0.0f));
  w.run(10);
  // Gravity takes 10 × 0.02 = 0.2 off the speed in each frame, so ten frames from rest give -2.
  EXPECT_NEAR(ctrl().move_dir.y, -2.0f, 1e-4f);
  // Each frame falls by the speed reached in that frame: 10 × 0.02² × (1 + ... + 10).
  EXPECT_NEAR(observer().position().y, 3.0f - 0.22f, 1e-3f);
  // The whole drop of about 2.1 takes some 32 frames, as 0.004 × (1 + ... + 32) is about 2.1, so
  // 100 more leave time to come to rest.
  w.run(100);
  EXPECT_TRUE(engine::has(ctrl().flags, engine::CollisionFlags::below));
  const float skin = w.component<engine::CharacterController>("/observer").skin_width;
  // Half of the 1.8 capsule height is 0.9, the height of the object's origin above the capsule's
  // foot.
  EXPECT_NEAR(observer().position().y, 0.9f + skin, 0.01f) << "rests on its capsule, a skin above the floor";
}

TEST_F(ControllerTest, FrozenObserverNeitherFallsNorLooksAndKeepsItsSpeed) {
  observer().set_position(Vec3(0.0f, 5.0f, 0.0f));
  w.run(5);
  const Vec3 held = ctrl().move_dir;
  const Vec3 where = observer().position();
  w.world.send(observer(), "set_player_stuck_mode", true, engine::Require::yes);
  // Fed while the observer is stuck: without the freeze this motion would raise rotationY to its
  // limit of 60, so the 0 below shows that it was ignored.
  w.input.feed_mouse_motion(Vec2(0.0f, 300.0f));
  w.run(20);
  EXPECT_EQ(observer().position(), where);
  EXPECT_EQ(ctrl().move_dir, held);
  EXPECT_EQ(ctrl().rotationY, 0.0f);
  w.world.send(observer(), "set_player_stuck_mode", false, engine::Require::yes);
  w.run(1);
  // The fall resumes from the held speed, not from rest: five frames gave -1.0, and one more makes
  // it -1.2.
  EXPECT_NEAR(ctrl().move_dir.y, held.y - 0.2f, 1e-5f);
  EXPECT_LT(observer().position().y, where.y);
}

TEST_F(ControllerTest, WalksForwardAndRightShiftTriplesTheSpeed) {
  settle();
  const float z0 = observer().position().z;
  w.input.feed_key(Key::w, true);
  w.run(50);
  const float walked = observer().position().z - z0;
  // Fifty frames are one second, so the distance walked equals the speed of 3 that flat_scene sets
  // by default.
  EXPECT_NEAR(walked, 3.0f, 0.1f);
  w.input.feed_key(Key::right_shift, true);
  w.run(50);
  // W is still down, so this second starts at full stride; taking off both z0 and walked leaves
  // only the distance covered with shift held, 3 × 3 = 9.
  EXPECT_NEAR(observer().position().z - z0 - walked, 9.0f, 0.2f);
}

TEST_F(ControllerTest, JumpSetsTheUpwardSpeedOnGroundAndKeysDoNotSteerInTheAir) {
  settle();
  w.input.feed_key(Key::space, true);
  w.run(1);
  // The jump sets 3 and gravity already takes its 0.2 in the same frame.
  EXPECT_NEAR(ctrl().move_dir.y, 3.0f - 0.2f, 1e-5f);
  w.input.feed_key(Key::space, false);
  w.run(2);
  EXPECT_FALSE(engine::has(ctrl().flags, engine::CollisionFlags::below));
  const float x0 = observer().position().x;
  w.input.feed_key(Key::d, true);
  w.run(5);
  EXPECT_EQ(ctrl().move_dir.x, 0.0f);
  EXPECT_NEAR(observer().position().x, x0, 1e-4f);
  // Eight frames after the jump the upward speeds 2.8, 2.6, ... 1.4 add up to 0.02 × 16.8, about
  // 0.34 above the resting height, so the observer is still clearly in the air while the key is
  // held.
  EXPECT_GT(observer().position().y, 0.95f);
}

TEST_F(ControllerTest, PitchStaysWithinItsLimits) {
  for (const float motion : {4000.0f, -4000.0f, 2.5f}) {
    w.input.feed_mouse_motion(Vec2(0.0f, motion));
    w.run(1);
    EXPECT_GE(ctrl().rotationY, -60.0f);
    EXPECT_LE(ctrl().rotationY, 60.0f);
  }
  // The limit applies to the stored angle itself, so the overshoot of -4000 is not remembered: a
  // motion of 2.5 lifts the pitch from -60 to -57.5 at once.
  EXPECT_FLOAT_EQ(ctrl().rotationY, 2.5f * 0.1f * 10.0f - 60.0f);
  const Vec3 gaze = w.object("/observer/cam").forward();
  // Positive pitch looks up, so the camera's forward vector has y = sin(-57.5°), about -0.84.
  EXPECT_NEAR(gaze.y, std::sin(glm::radians(2.5f - 60.0f)), 1e-5f);
}

TEST_F(ControllerTest, MouseTurnsTheObserverAboutItsUpAxis) {
  w.input.feed_mouse_motion(Vec2(90.0f, 0.0f));
  w.run(1);
  EXPECT_NEAR(engine::euler_angles(observer().rotation()).y, 90.0f, 1e-3f);
  // A frame without new motion must leave the yaw alone; motion counts for one frame and does not
  // repeat.
  w.run(1);
  EXPECT_NEAR(engine::euler_angles(observer().rotation()).y, 90.0f, 1e-3f);
}

TEST_F(ControllerTest, FliesAlongTheGazeWithoutGravity) {
  w.world.send(observer(), "set_player_fly_mode", true, engine::Require::yes);
  w.input.feed_mouse_motion(Vec2(0.0f, 30.0f));  // looks 30 degrees up
  // The gaze turns in this frame, before p0 is taken, so the whole distance measured below lies
  // along the raised gaze.
  w.run(1);
  const Vec3 p0 = observer().position();
  w.input.feed_key(Key::w, true);
  w.input.feed_key(Key::right_shift, true);
  w.run(10);
  const Vec3 moved = observer().position() - p0;
  // Ten frames last 0.2 s, which at the shifted flying speed of 15 gives 3 units; the climb is sin
  // 30° = 0.5 of that.
  EXPECT_NEAR(glm::length(moved), 15.0f * 0.2f, 0.05f);
  EXPECT_NEAR(moved.y / glm::length(moved), 0.5f, 1e-3f);
  w.input.feed_key(Key::w, false);
  w.run(10);
  // Exact zero on every axis, y included: no gravity has gathered while flying, even though shift
  // is still held.
  EXPECT_EQ(ctrl().move_dir, Vec3(0.0f));
}

TEST(ControllerSpeed, WalkSpeedMinusOneRestoresTheSpeedBeforeTheFirstFrame) {
  testing::ObserverWorld w;
  w.load(flat_scene(Vec3(0.0f, 0.95f, 0.0f), 5.0f));
  w.run(1);
  auto& ctrl = w.component<script_for_cntrlr>("/observer");
  w.world.send(w.object("/observer"), "set_walk_speed", 2.0f, engine::Require::yes);
  EXPECT_EQ(ctrl.speed, 2.0f);
  // Minus one is a request rather than a speed: it brings back the 5 that the scene gave, which
  // also differs from the default of 3 in flat_scene.
  w.world.send(w.object("/observer"), "set_walk_speed", -1.0f, engine::Require::yes);
  EXPECT_EQ(ctrl.speed, 5.0f);
}

TEST_F(ControllerTest, SetPlayerPosTakesThePositionAndRotationOfAnObject) {
  engine::SceneObject& spot = w.world.create_object("spot");
  spot.set_position_and_rotation(Vec3(4.0f, 2.0f, -3.0f), engine::euler(0.0f, 45.0f, 0.0f));
  w.world.send(observer(), "set_player_pos", spot.ref(), engine::Require::yes);
  // No frame runs between the message and this check, so the move has to happen at once and
  // gravity has no chance to change the height.
  EXPECT_EQ(observer().position(), spot.position());
  EXPECT_TRUE(engine::nearly_equal(observer().rotation(), spot.rotation()));
}

class TouchTest : public ControllerTest {
 protected:
  // Settling comes last so that each test begins on the ground, where the joystick can set the
  // walking speed.
  void SetUp() override {
    ControllerTest::SetUp();
    w.input.set_touch_supported(true);
    settle();
  }
  // Puts the joystick finger down over the joystick control and binds it.
  void press_joystick() {
    w.input.feed_touch(0, TouchPhase::began, tap);
    // The frame lets the touch become current input before set_joy_pressed looks for a finger over
    // the control.
    w.run(1);
    ctrl().set_joy_pressed();
    ASSERT_EQ(ctrl().joy_finger, 0);
  }
  // The HUD rectangle counts y from the top and touches count it from the bottom: 720 - 100 = 620
  // is the middle of 520 to 720, so this is the centre of the control.
  const Vec2 tap{100.0f, 100.0f};
};

// An offset in pixels from tap, with the speeds it should give; y of the offset drives z of the
// speed.
struct JoystickCase {
  Vec2 offset;
  Vec3 expected;  // sideways and forward speeds
};

TEST_F(TouchTest, JoystickSpeedGrowsWithTheCubeOfTheOffsetBeyondTheDeadZone) {
  press_joystick();
  const JoystickCase cases[] = {
      {{0.2f, -0.2f}, {0.0f, 0.0f, 0.0f}},     // inside the quarter-pixel dead zone
      {{1.25f, 0.0f}, {0.25f, 0.0f, 0.0f}},    // one pixel beyond it: 1³ / 4
      {{0.0f, -2.25f}, {0.0f, 0.0f, -2.0f}},   // backward: 2³ / 4 = 2, the limit
      {{0.0f, 100.0f}, {0.0f, 0.0f, 6.0f}},    // forward limit
      {{0.0f, -100.0f}, {0.0f, 0.0f, -2.0f}},  // backward limit
      {{100.0f, 0.0f}, {4.0f, 0.0f, 0.0f}},    // sideways limits
      {{-100.0f, 0.0f}, {-4.0f, 0.0f, 0.0f}},
  };
  for (const JoystickCase& c : cases) {
    // Each place is counted from tap and not from the previous case, so the order of the cases
    // does not matter. The dead zone is taken off each axis: 1.25 - 0.25 = 1, and 1³ / 4 = 0.25.
    w.input.feed_touch(0, TouchPhase::moved, tap + c.offset);
    w.run(1);
    EXPECT_NEAR(ctrl().fleches.x, c.expected.x, 1e-5f) << c.offset.x << "," << c.offset.y;
    EXPECT_NEAR(ctrl().fleches.z, c.expected.z, 1e-5f) << c.offset.x << "," << c.offset.y;
    EXPECT_EQ(ctrl().rotationY, 0.0f) << "the joystick finger never looks";
  }
}

TEST_F(TouchTest, OtherFingerLooksWhileTheJoystickWalks) {
  press_joystick();
  w.input.feed_touch(0, TouchPhase::moved, tap + Vec2(0.0f, 100.0f));
  w.input.feed_touch(1, TouchPhase::began, Vec2(900.0f, 300.0f));
  // The second finger's start gets a frame of its own, so that the next one sees a movement of
  // (15, 30) from it.
  w.run(1);
  w.input.feed_touch(1, TouchPhase::moved, Vec2(915.0f, 330.0f));
  const float z0 = observer().position().z;
  w.run(1);
  // Touch turns by a third of a degree per pixel: 30 pixels give 10 degrees of pitch and 15 give 5
  // of yaw.
  EXPECT_FLOAT_EQ(ctrl().rotationY, 30.0f * 10.0f / 30.0f);
  EXPECT_NEAR(engine::euler_angles(observer().rotation()).y, 15.0f * 10.0f / 30.0f, 1e-3f);
  // At the forward limit of 6 one frame covers 0.12, and the yaw of 5 degrees hardly shortens its
  // part along z.
  EXPECT_GT(observer().position().z - z0, 0.1f);
}

TEST_F(TouchTest, ReleasingTheJoystickStopsAndNoTouchStopsToo) {
  press_joystick();
  w.input.feed_touch(0, TouchPhase::moved, tap + Vec2(0.0f, 100.0f));
  w.run(1);
  EXPECT_NEAR(ctrl().move_dir.z, 6.0f, 1e-4f);
  // Takes effect without a frame: the finger is unbound, shown as -1, and the whole speed is
  // cleared.
  ctrl().set_joy_released();
  EXPECT_EQ(ctrl().joy_finger, -1);
  EXPECT_EQ(ctrl().move_dir, Vec3(0.0f));
  w.input.feed_touch(0, TouchPhase::ended, tap);
  w.run(2);
  // Only the level parts are checked now, since gravity works on y again as soon as frames run.
  EXPECT_EQ(ctrl().move_dir.x, 0.0f);
  EXPECT_EQ(ctrl().move_dir.z, 0.0f);
}

TEST_F(TouchTest, JoystickPressIgnoresTouchesOffTheControl) {
  // x = 900 lies far right of the control, which ends at 200, so the press finds no finger to
  // bind.
  w.input.feed_touch(3, TouchPhase::began, Vec2(900.0f, 500.0f));
  w.run(1);
  ctrl().set_joy_pressed();
  EXPECT_EQ(ctrl().joy_finger, -1);
}

}  // namespace
}  // namespace town
