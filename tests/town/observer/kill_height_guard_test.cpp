// The observer walks off a platform into the void and is put back where the zone placed it.
#include "town/observer/kill_height_guard.hpp"

#include "tests/town/observer/observer_world.hpp"

#include <fmt/format.h>

namespace town {
namespace {

// The destination becomes target_zoning_dest, matched against the children of zoning_spots, where
// just "spot" exists. The platform reaches 2 units from its centre with its top at 0.5, and the
// capsule's half height is 0.9, so the observer starts at 1.45, slightly above its resting height
// of 1.4.
std::string fall_scene(const std::string& destination) {
  return fmt::format(R"({{"objects": [
  {{"name": "platform", "components": [{{"type": "BoxCollider", "size": [4, 1, 4]}}]}},
  {{"name": "holder", "children": [{{"name": "_persistent_app_globals",
      "components": [{{"type": "AppGlobals", "target_zoning_dest": "{}"}}]}}]}},
  {{"name": "zoning_spots", "children": [{{"name": "spot", "position": [1, 1.5, -1], "rotation": [0, 90, 0]}}]}},
  {{"name": "observer", "position": [0, 1.45, 0],
   "components": [{{"type": "CharacterController", "radius": 0.3, "height": 1.8}}, {{"type": "script_for_cntrlr"}},
                  {{"type": "zoning_engine"}}, {{"type": "kill_height_guard", "kill_height": -10}}],
   "children": [{{"name": "cam", "position": [0, 0.7, 0], "components": [{{"type": "Camera", "main": true}}]}}]}}
]}})",
                     destination);
}

// One fall and its outcome. The name becomes part of the test's name, so it may hold only letters,
// digits and underscores; line must equal the logged text.
struct Fall {
  const char* name;
  const char* destination;
  engine::Vec3 back_at;
  float yaw;
  const char* line;
};

class KillHeightGuard : public ::testing::TestWithParam<Fall> {};

TEST_P(KillHeightGuard, AFallBelowTheKillHeightPutsTheObserverBackOnce) {
  const Fall& c = GetParam();
  testing::ObserverWorld w;
  w.load(fall_scene(c.destination));
  engine::SceneObject& observer = w.object("/observer");
  w.run(1);
  const engine::Vec3 start = observer.position();
  // Walking for 60 frames carries the observer over the edge. The key is released before the fall
  // is over, or the observer would walk off again after being put back.
  w.input.feed_key(engine::Key::w, true);
  w.run(60);
  w.input.feed_key(engine::Key::w, false);
  float lowest = observer.position().y;
  int frames = 0;
  // The log line marks the moment of the return; the limit of 300 frames ends the loop if it never
  // comes. The lowest height is sampled after each frame to show how far the fall went.
  while (w.world.log.count(c.line) == 0 && frames++ < 300) {
    w.run(1);
    lowest = std::min(lowest, observer.position().y);
  }
  ASSERT_EQ(w.world.log.count(c.line), 1u) << "start " << start.z;
  // The half unit allows for the distance fallen within the one frame that crosses -10.
  EXPECT_GT(lowest, -10.0f - 0.5f) << "caught in the frame that crossed the height";
  EXPECT_LT(glm::distance(observer.position(), c.back_at), 0.5f);
  EXPECT_NEAR(glm::degrees(glm::eulerAngles(observer.rotation()).y), c.yaw, 0.5f);
  // A further 100 frames show that the return happens once and holds: the observer rests at 1.4,
  // platform top plus half the capsule.
  w.run(100);
  EXPECT_EQ(w.world.log.count(c.line), 1u);
  EXPECT_NEAR(observer.position().y, 0.5f + 0.9f, 0.1f) << "standing on the platform again";
}

// A destination that names no existing spot falls back to the observer's start, with its position
// and its yaw of 0, while the real spot also hands over its yaw of 90.
INSTANTIATE_TEST_SUITE_P(
    Observer, KillHeightGuard,
    ::testing::Values(
        Fall{"at_the_spot_zoning_used",
             "spot",
             {1, 1.45f, -1},
             90.0f,
             "/observer fell below -10: put back at /zoning_spots/spot"},
        Fall{"at_its_start_without_a_spot", "", {0, 1.45f, 0}, 0.0f, "/observer fell below -10: put back at its start"},
        Fall{"at_its_start_when_the_spot_is_missing",
             "nowhere",
             {0, 1.45f, 0},
             0.0f,
             "/observer fell below -10: put back at its start"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace town
