// The demo zones' town life, run headless: the smith's sparks, walkers hidden far from the camera and kept on the
// ground, the guard's idle actions and the back-and-forth walkers of the gate's street.
#include "engine/anim/animation.hpp"
#include "engine/assets/assets.hpp"
#include "engine/render/particles.hpp"
#include "tests/support/world_fixture.hpp"
#include "town/walkers/Spline_path.hpp"

namespace {

class TownLife : public testing_support::WorldTest {
 protected:
  void open(const std::string& zone) { load_demo_zone(zone); }
  std::vector<town::Spline_path*> paths() {
    std::vector<town::Spline_path*> out;
    world->for_each_object([&](engine::SceneObject& o) {
      if (auto* p = o.get_component<town::Spline_path>()) out.push_back(p);
    });
    return out;
  }
};

TEST_F(TownLife, TheSmithsStrikeBurstsFifteenSparksFromEveryEmitterUnderTheSmithy) {
  open("harbour");
  auto& high = comp<engine::ParticleSystem>("/town_life/smithy/sparks");
  auto& low = comp<engine::ParticleSystem>("/town_life/smithy/sparks_low");
  int frame = 0;
  while (high.live_count() == 0 && frame < 60) frames(1), ++frame;
  EXPECT_NEAR(frame * 0.02f, 0.45f, 0.03f);  // the event's time in the strike clip
  EXPECT_EQ(high.live_count(), 15);
  EXPECT_EQ(low.live_count(), 15);
  frames(55);  // the next strike
  EXPECT_GE(high.live_count(), 15);
  EXPECT_LE(high.live_count(), 30);
}

TEST_F(TownLife, HarbourWalkersAreHiddenFarFromTheCameraAndWalkOnTheGround) {
  open("harbour");
  frames(100);
  const engine::Vec3 cam = engine::Camera::main_camera(*world)->game_object().position();
  int walkers = 0, hidden = 0;
  for (town::Spline_path* p : paths()) {
    EXPECT_EQ(p->moving_clones_list.size(), static_cast<std::size_t>(p->nb_clones_to_spawn)) << p->game_object().path();
    for (const town::path_user_object& w : p->moving_clones_list) {
      const engine::SceneObject& o = *w.GO.get();
      const engine::Vec3 d = o.position() - cam;
      const bool far = glm::dot(d, d) > p->sqr_max_obj_view_distance;
      // The test uses the position before this frame's step: allow a walker on the border either way.
      if (std::abs(glm::dot(d, d) - p->sqr_max_obj_view_distance) > 5.0f) {
        EXPECT_EQ(o.active_self(), !far) << o.path();
      }
      EXPECT_NEAR(o.position().y, 0.0f, 0.01f) << o.path();
      ++walkers;
      hidden += o.active_self() ? 0 : 1;
    }
  }
  EXPECT_EQ(walkers, 16);
  EXPECT_GT(hidden, 0);
  EXPECT_FALSE(world->log.contains("Clone creation failed"));
}

TEST_F(TownLife, TheGuardTriesBothActionsAndTheStreetWalkersTurnAtTheEnds) {
  open("town_gate");
  auto& guard = comp<engine::Animation>("/town_life/guard");
  auto& street = comp<town::Spline_path>("/town_life/street_walk");
  bool played[3] = {false, false, false};
  int turns = 0;
  bool forward = true;
  for (int i = 0; i < 3000; ++i) {  // a minute
    frames(1);
    played[1] = played[1] || guard.is_playing("soldat_action1");
    played[2] = played[2] || guard.is_playing("soldat_action2");
    if (street.go_forward() != forward) forward = street.go_forward(), ++turns;
  }
  EXPECT_TRUE(guard.is_playing("soldat_idle"));
  EXPECT_TRUE(played[1]);
  EXPECT_TRUE(played[2]);
  EXPECT_GE(turns, 2);
}

}  // namespace
