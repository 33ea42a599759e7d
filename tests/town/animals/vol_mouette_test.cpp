// Seagull flight: the pull to the origin, the bounded flight, the turning limit, the bank, the glide
// while descending and the cries.
#include "town/animals/vol_mouette.hpp"
#include "engine/assets/assets.hpp"
#include "tests/support/world_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

namespace {

using engine::Vec3;

const std::string gull_clips = R"({"type": "Animation", "play_automatically": false, "clips": [
  {"name": "fly", "length": 0.5, "loop": true, "curves": [{"path": "wing", "rotation": [[0, 0, 0, -40], [0.25, 0, 0, 40], [0.5, 0, 0, -40]]}]},
  {"name": "glide", "length": 1, "curves": [{"path": "wing", "rotation": [[0, 0, 0, 5]]}]}]})";

std::string gull_scene(Vec3 offset, const std::string& fields = "") {
  return R"({"objects": [{"name": "origin", "tag": "Seagull", "position": [0, 30, 0], "children": [
    {"name": "gull", "position": [)" +
         std::to_string(offset.x) + "," + std::to_string(offset.y) + "," + std::to_string(offset.z) +
         R"(], "components": [{"type": "vol_mouette")" + fields + "}, " + gull_clips +
         R"(], "children": [{"name": "wing"}]}]}]})";
}

class GullTest : public testing_support::WorldTest {
 protected:
  town::vol_mouette& gull() { return comp<town::vol_mouette>("/gull"); }
};

TEST_F(GullTest, LeavesItsOriginKeepingItsPlaceAndTakesTheOriginsTag) {
  load(gull_scene({10, 0, 0}));
  frames(1);
  EXPECT_EQ(at("/gull").parent(), nullptr);
  EXPECT_EQ(at("/gull").tag, "Seagull");
  EXPECT_EQ(gull().origin(), &at("/origin"));
  EXPECT_TRUE(comp<engine::Animation>("/gull").is_playing("fly"));
}

// The pull is 0.2 × (origin − gull) with the defaults; exactly at the origin the last pull stays.
TEST_F(GullTest, PullGrowsWithTheDistanceAndStaysAtTheOrigin) {
  load(gull_scene({40, 0, 0}));
  frames(1);
  EXPECT_NEAR(glm::length(gull().origin_pull()), 8.0f, 1e-3f);
  EXPECT_NEAR(gull().origin_pull().x, -8.0f, 1e-3f);
  const Vec3 last = gull().origin_pull();
  at("/gull").set_position(at("/origin").position());
  frames(1);
  EXPECT_EQ(gull().origin_pull(), last);
}

// Ten simulated minutes: near its origin always, turning no faster than turnSpeed, banked by
// −bankTurn × bank about its forward axis.
TEST_F(GullTest, TenMinutesOfFlightStayNearTheOriginWithinTheTurnLimitAndBanked) {
  load(gull_scene({10, 0, 0}));
  world->random.seed(3);
  frames(1);
  const float dt = 0.02f;
  Vec3 previous = gull().current_velocity();
  float farthest = 0.0f;
  float most_bank = 0.0f;
  for (int i = 0; i < 30000; ++i) {
    frames(1, dt);
    const Vec3 v = gull().current_velocity();
    const Vec3 p = at("/gull").position();
    farthest = std::max(farthest, glm::distance(p, at("/origin").position()));
    ASSERT_LE(engine::angle_between(previous, v), glm::degrees(2.0f * dt) + 0.01f) << "frame " << i;
    previous = v;
    const engine::Quat level = engine::look_rotation(v, engine::vec_up);
    const engine::Quat roll = glm::inverse(level) * at("/gull").rotation();
    const float expected = -45.0f * gull().current_bank();
    ASSERT_LT(engine::angle_between(roll * engine::vec_up,
                                    engine::angle_axis(expected, engine::vec_forward) * engine::vec_up),
              0.1f)
        << "frame " << i;
    most_bank = std::max(most_bank, std::abs(gull().current_bank()));
  }
  EXPECT_LT(farthest, 120.0f);
  EXPECT_GT(most_bank, 0.05f);  // it did bank into its turns
}

// At 10 units per second up stays above −0.1: a gull that fast never glides; one slowed right down
// and pulled from above descends slowly and glides.
TEST_F(GullTest, GlidesOnlyWhileDescendingSlowly) {
  load(gull_scene({0, 0, 30}));
  frames(200);
  EXPECT_FALSE(gull().is_gliding());

  reset();
  load(gull_scene({0, 20, 0}, R"(, "damping": 40, "randomForce": 0, "turnSpeed": 20)"));
  bool glided = false;
  for (int i = 0; i < 500 && !glided; ++i) {
    frames(1);
    glided = gull().is_gliding();
  }
  ASSERT_TRUE(glided);
  EXPECT_LT(gull().current_velocity().y, 0.0f);
  frames(10);
  auto& a = comp<engine::Animation>("/gull");
  EXPECT_NEAR(a.state("glide")->weight, 1.0f, 1e-4f);
  EXPECT_NEAR(a.state("fly")->weight, 0.0f, 1e-4f);
}

// With three cries only the first two are ever drawn; a single cry is played.
TEST_F(GullTest, CriesComeFromAllButTheLastOfSeveralOrFromTheOnlyOne) {
  struct Case {
    const char* sounds;
    std::set<std::string> heard;
  };
  const Case cases[] = {{R"(["door_creak", "fire_crackle", "gulls"])", {"door_creak", "fire_crackle"}},
                        {R"(["gulls"])", {"gulls"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sounds);
    reset();
    world->singleton<engine::Assets>().set_root(TOWN_CONTENT_DIR);
    load(gull_scene({10, 0, 0}, std::string(R"(, "sounds": )") + c.sounds));
    world->random.seed(9);
    std::set<std::string> heard;
    for (int i = 0; i < 20000; ++i) {
      frames(1);
      for (engine::ComponentHandle h : world->find_service<engine::AudioService>()->sources()) {
        auto* s = static_cast<engine::AudioSource*>(h.get());
        if (s && s->game_object().name == "One shot audio") heard.insert(s->clip.name);
      }
    }
    EXPECT_EQ(heard, c.heard);
  }
}

TEST_F(GullTest, GullWithoutParentLogsOneLineAndStaysStill) {
  load(R"({"objects": [{"name": "lost_gull", "position": [1, 2, 3], "components": [{"type": "vol_mouette"}]}]})");
  frames(20);
  EXPECT_TRUE(world->log.contains("vol_mouette on \"/lost_gull\": no parent object to circle"));
  EXPECT_EQ(at("/lost_gull").position(), Vec3(1, 2, 3));
}

}  // namespace
