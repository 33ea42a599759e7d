// The demo observer walked into a wall of each zone: its capsule stops the camera farther from the wall than the
// corners of the camera's near plane, so the wall is never cut open in front of the visitor.
#include "engine/render/render_model.hpp"
#include "tests/town/observer/observer_world.hpp"

#include <cmath>

namespace town {
namespace {

struct WallCase {
  const char* zone;
  engine::Vec3 start;
  float yaw;
  float wall_x;  // the wall's face, across x, beyond the start towards -x
};

class ObserverAtAWall : public ::testing::TestWithParam<WallCase> {};

TEST_P(ObserverAtAWall, TheNearPlaneStaysOutOfTheWall) {
  const WallCase& c = GetParam();
  testing::ObserverWorld w;
  ASSERT_NO_FATAL_FAILURE(w.load_demo_zone(c.zone));
  engine::SceneObject& observer = w.object("/observer");
  observer.set_position_and_rotation(c.start, engine::euler({0, c.yaw, 0}));
  w.input.feed_key(engine::Key::w, true);
  w.run(150);
  const auto& cam = w.component<engine::Camera>("/observer/cam");
  // The widest window the player opens by default is 16:9.
  const float t = std::tan(glm::radians(cam.field_of_view) * 0.5f), aspect = 16.0f / 9.0f;
  const float corner = cam.near_clip_plane * std::sqrt(1.0f + t * t * (1.0f + aspect * aspect));
  const float gap = w.object("/observer/cam").position().x - c.wall_x;
  EXPECT_LT(gap, 0.6f) << "it walked up to the wall";
  EXPECT_GT(gap, corner);
}

INSTANTIATE_TEST_SUITE_P(Scenario, ObserverAtAWall,
                         ::testing::Values(WallCase{"harbour", {-54, 0.95f, -2}, 270, -57},
                                           WallCase{"town_gate", {-3, 0.95f, -6}, 270, -6}));

}  // namespace
}  // namespace town
