/*
 * Checks how volumes change the camera's field of view and the walker's speed while a body is
 * inside them. A volume reacts to entered and left messages by giving a new target to the
 * interpolator, which eases the camera over the following frames, and by sending set_walk_speed to
 * the walker. The walker only has a probe, so its messages are looked up in the captured log.
 */
#include "town/observer/observer_effects.hpp"
#include "engine/render/render_model.hpp"
#include "tests/support/world_fixture.hpp"

using namespace testing_support;

namespace {

// A camera authored at 60 degrees with an interpolator, a walker, and two nested volumes.
class ObserverEffects : public WorldTest {
 protected:
  void SetUp() override {
    load(R"({"objects": [
      {"name": "cam", "components": [{"type": "Camera", "field_of_view": 60}, {"type": "cam_FOV_interpolator", "interpolation_speed": 5}]},
      {"name": "walker", "components": [{"type": "MessageProbe", "messages": ["set_walk_speed"]}]},
      {"name": "outer", "components": [{"type": "behav_changer_in_collider", "CamFovChangerObject": "/cam", "FOV": 35,
                                        "WalkerObject": "/walker", "WalkSpeed": 2}]},
      {"name": "inner", "components": [{"type": "behav_changer_in_collider", "CamFovChangerObject": "/cam", "FOV": 30,
                                        "WalkerObject": "/walker"}]}]})");
    frames(1);
  }
  float fov() { return comp<engine::Camera>("/cam").field_of_view; }
  // Enter and leave are sent by hand with the walker as the body, so no colliders or physics are
  // needed and the test sets the order.
  void body(const char* volume, const char* what) { world->send(at(volume), what, at("/walker").ref()); }
};

TEST_F(ObserverEffects, EasesToTheVolumesViewAndBack) {
  // Each wait of 200 frames is long enough for the easing to come within 0.01 of its target.
  frames(200);
  EXPECT_NEAR(fov(), 50.0f, 0.01f);  // the interpolator's own target before any message
  body("/outer", "on_body_entered");
  frames(200);
  EXPECT_NEAR(fov(), 35.0f, 0.01f);
  body("/outer", "on_body_left");
  frames(200);
  EXPECT_NEAR(fov(), 60.0f, 0.01f);  // -1 is the authored view
}

TEST_F(ObserverEffects, LeavingTheInnerVolumeRestoresTheNormalValues) {
  body("/outer", "on_body_entered");
  body("/inner", "on_body_entered");
  frames(200);
  EXPECT_NEAR(fov(), 30.0f, 0.01f);
  body("/inner", "on_body_left");
  frames(200);
  // Volumes do not stack: leaving the inner one goes to the authored 60, not to the outer one's
  // 35.
  EXPECT_NEAR(fov(), 60.0f, 0.01f);  // although still in the outer one
  const auto& lines = world->log.captured();
  EXPECT_NE(
      std::find_if(lines.begin(), lines.end(),
                   [](const std::string& l) { return l.find("set_walk_speed") != l.npos && l.find("-1") != l.npos; }),
      lines.end());
}

}  // namespace
