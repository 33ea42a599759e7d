// The visitor standing on a walker's or an animal's way: a minute at a fixed step in which the walker never walks
// into the observer's capsule, waits on its idle while the observer stays and goes on once the observer steps aside.
#include "engine/anim/animator.hpp"
#include "engine/physics/character_controller.hpp"
#include "tests/support/world_fixture.hpp"
#include "town/animals/controle_animal.hpp"
#include "town/walkers/Spline_path.hpp"

#include <fmt/format.h>

#include <cmath>
#include <string>

namespace {

using engine::Vec3;

constexpr float dt = 0.02f;
constexpr int minute = 3000;
constexpr int step_aside_frame = 1500;
constexpr float person_half_width = 0.3f;  // a townsperson's shoulders

// The observer as the zones have it: a capsule carrying the main camera, at x 10 on the walkers' line z 0.
std::string scene(const std::string& walker_objects) {
  return fmt::format(R"({{"objects": [
    {{"name": "ground", "position": [0, -0.5, 0], "components": [{{"type": "BoxCollider", "size": [80, 1, 80]}}]}},
    {{"name": "observer", "position": [10, 0.95, 0], "components": [
      {{"type": "CharacterController", "radius": 0.3, "height": 1.8}}],
      "children": [{{"name": "cam", "position": [0, 0.7, 0], "components": [{{"type": "Camera", "main": true}}]}}]}},
    {}]}})",
                     walker_objects);
}

class WalkersAndObserver : public testing_support::WorldTest {
 protected:
  engine::SceneObject& observer() { return at("/observer"); }
  // Level distance from a body's axis to the observer capsule's axis, less both half-widths: below 0 they overlap.
  float room(const engine::SceneObject& body, float half_width) {
    const Vec3 d = body.position() - observer().position();
    const float capsule = comp<engine::CharacterController>("/observer").radius;
    return std::hypot(d.x, d.z) - half_width - capsule;
  }
};

TEST_F(WalkersAndObserver, AWalkerWaitsOnItsIdleBeforeTheObserverAndGoesOnOnceItStepsAside) {
  load(scene(R"(
    {"name": "walker", "components": [{"type": "Animator", "default_state": "walk",
      "states": [{"name": "walk"}, {"name": "idle"}]}]},
    {"name": "path", "components": [{"type": "Spline_path", "path_user": ["/walker"], "pingpong": true,
      "keep_path_user_on_ground": false, "moving_speed": 0.3, "sqr_max_obj_view_distance": 10000,
      "handles": [{"handle": [-5, 0, 0]}, {"handle": [0, 0, 0]}, {"handle": [5, 0, 0]}, {"handle": [10, 0, 0]},
                  {"handle": [15, 0, 0]}, {"handle": [20, 0, 0]}, {"handle": [25, 0, 0]}]}]})"));
  frames(1, dt);
  engine::SceneObject& walker = at("/path/walker");
  auto& animator = comp<engine::Animator>("/path/walker");
  float closest = 1.0e9f, x_before_stepping_aside = 0.0f, farthest_after = 0.0f;
  for (int i = 1; i < minute; ++i) {
    if (i == step_aside_frame) {
      EXPECT_EQ(animator.current_state, "idle");
      x_before_stepping_aside = walker.position().x;
      observer().set_position({10, 0.95f, 2});
    }
    frames(1, dt);
    if (i < step_aside_frame) closest = std::min(closest, room(walker, person_half_width));
    if (i >= step_aside_frame) farthest_after = std::max(farthest_after, walker.position().x);
  }
  EXPECT_GT(closest, 0.5f);  // it stops about a metre short
  EXPECT_LT(x_before_stepping_aside, 10.0f);
  EXPECT_GT(farthest_after, 19.0f);  // on to the path's end
  EXPECT_EQ(animator.current_state, "walk");
}

// The hen walks straight at the observer: no contact turns it, so only the observer can stop it.
TEST_F(WalkersAndObserver, AnAnimalStopsBeforeTheObserverAndWalksOnOnceItStepsAside) {
  load(scene(R"(
    {"name": "hen", "position": [6, 0.3, 0], "rotation": [0, 90, 0], "components": [
      {"type": "CharacterController", "radius": 0.2, "height": 0.5, "step_offset": 0.1},
      {"type": "controle_animal", "min_vitesse_animal": 1, "max_vitesse_animal": 1,
       "max_successive_collision_b4_new_dir": 1000000000}]})"));
  frames(1, dt);
  auto& hen = comp<town::controle_animal>("/hen");
  hen.NewDirection(1, 0);
  engine::SceneObject& body = at("/hen");
  float closest = 1.0e9f;
  for (int i = 1; i < step_aside_frame; ++i) {
    frames(1, dt);
    closest = std::min(closest, room(body, 0.2f));
  }
  EXPECT_GT(closest, 0.5f);
  EXPECT_LT(body.position().x, 10.0f);
  observer().set_position({10, 0.95f, 3});
  frames(minute - step_aside_frame, dt);
  EXPECT_GT(body.position().x, 11.0f);
}

}  // namespace
