// Wandering animals: headings from wall contacts, ground contacts ignored, the random state choice,
// constant-speed falling, and a walk in a walled yard.
#include "town/animals/controle_animal.hpp"
#include "tests/support/world_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using engine::Vec3;

const std::string clips = R"({"type": "Animation", "play_automatically": false, "clips": [
  {"name": "move", "length": 1, "loop": true, "curves": [{"path": "leg", "rotation": [[0, -20, 0, 0], [0.5, 20, 0, 0], [1, -20, 0, 0]]}]},
  {"name": "idle1", "length": 1, "curves": [{"path": "head", "rotation": [[0, 0, 0, 0], [0.5, 40, 0, 0], [1, 0, 0, 0]]}]},
  {"name": "idle2", "length": 1, "curves": [{"path": "head", "rotation": [[0, 0, 0, 0], [1, 0, 30, 0]]}]}]})";

std::string animal(const std::string& name, Vec3 p, const std::string& extra = "") {
  return R"({"name": ")" + name + R"(", "position": [)" + std::to_string(p.x) + "," + std::to_string(p.y) + "," +
         std::to_string(p.z) + R"(], "components": [
    {"type": "CharacterController", "radius": 0.2, "height": 0.5, "step_offset": 0.1},
    {"type": "controle_animal")" +
         extra + R"(}, )" + clips + R"(],
    "children": [{"name": "leg"}, {"name": "head"}]})";
}

const char* yard_walls = R"(
  {"name": "ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [40, 1, 40]}]},
  {"name": "wall_e", "position": [4, 0.5, 0], "components": [{"type": "BoxCollider", "size": [0.2, 1, 8]}]},
  {"name": "wall_w", "position": [-4, 0.5, 0], "components": [{"type": "BoxCollider", "size": [0.2, 1, 8]}]},
  {"name": "wall_n", "position": [0, 0.5, 4], "components": [{"type": "BoxCollider", "size": [8, 1, 0.2]}]},
  {"name": "wall_s", "position": [0, 0.5, -4], "components": [{"type": "BoxCollider", "size": [8, 1, 0.2]}]})";

class AnimalTest : public testing_support::WorldTest {
 protected:
  town::controle_animal& hen() { return comp<town::controle_animal>("/hen"); }
  static engine::ControllerHit hit(Vec3 normal) {
    engine::ControllerHit h;
    h.normal = normal;
    return h;
  }
};

// The first contact after a new heading is only counted; the next is judged by its slope.
TEST_F(AnimalTest, WallContactTurnsAwayAlongItsNormalAndGroundContactNever) {
  struct Case {
    const char* what;
    Vec3 normal;
    bool turns;
  };
  const Case cases[] = {{"wall facing -x", {-1, 0, 0}, true},
                        {"wall facing +z", {0, 0, 1}, true},
                        {"steep slope at 60 degrees", {0.866f, 0.5f, 0}, true},
                        {"ground", {0, 1, 0}, false},
                        {"gentle slope at 30 degrees", {0, 0.866f, 0.5f}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset();
    load(std::string(R"({"objects": [)") + animal("hen", {0, 5, 0}) + "]}");
    frames(1);
    EXPECT_FLOAT_EQ(hen().max_angle(), 43.0f);
    world->random.script({0.5f});  // deviations of 0 and a mid speed
    const Vec3 before = hen().motion_dir();
    hen().on_controller_contact(hit(c.normal));  // counted only
    EXPECT_EQ(hen().motion_dir(), before);
    hen().on_controller_contact(hit(c.normal));
    const Vec3 flat = glm::normalize(Vec3(c.normal.x, 0.0f, c.normal.z));
    if (c.turns) {
      EXPECT_NEAR(glm::distance(hen().motion_dir(), flat), 0.0f, 1e-5f);
      EXPECT_EQ(hen().collision_count(), 0);
      EXPECT_FLOAT_EQ(hen().turn_rate(), 0.0f);
      EXPECT_FLOAT_EQ(hen().speed(), 0.3f + 1.2f * 0.5f);
    } else {
      EXPECT_EQ(hen().motion_dir(), before);
    }
  }
}

TEST_F(AnimalTest, FallsAtAConstantSpeedWithoutAcceleration) {
  load(std::string(R"({"objects": [)") +
       animal("hen", {0, 50, 0}, R"(, "min_vitesse_animal": 0, "max_vitesse_animal": 0)") + "]}");
  frames(1);
  const float y0 = at("/hen").position().y;
  frames(10);
  EXPECT_NEAR(y0 - at("/hen").position().y, 9.81f * 0.2f, 1e-3f);
}

// A state change waits for a qualifying frame (draw above 0.9), a counted contact and the delay.
TEST_F(AnimalTest, StateDecisionStandsOrWalksAndPicksAnActionInRange) {
  load(std::string(R"({"objects": [)") + animal("hen", {0, 5, 0}) + "]}");
  frames(1);
  hen().on_controller_contact(hit({0, 1, 0}));
  ASSERT_EQ(hen().collision_count(), 1);
  // Six qualifying frames only count; the seventh stands (0.5 is not below tendance_au_mvt), speed
  // 0 draws 1.0, then r2 = 0.2 plays an action and r = 1.0 would index past the last: it stays idle2.
  world->random.script({0.95f});
  for (int i = 0; i < 6; ++i) hen().compute_new_animal_state();
  world->random.script({0.95f, 0.5f, 1.0f, 0.2f, 1.0f});
  hen().compute_new_animal_state();
  EXPECT_FLOAT_EQ(hen().speed(), 0.0f);
  auto& a = comp<engine::Animation>("/hen");
  EXPECT_TRUE(a.is_playing("idle2"));
  EXPECT_FALSE(a.is_playing("idle1"));
  EXPECT_EQ(a.state("idle2")->blend_mode, engine::AnimationBlendMode::additive);
  EXPECT_FLOAT_EQ(a.state("move")->speed, 0.0f);

  // Walking with a new heading: 0.05 walks at the speed drawn by 0.5, r2 = 0.5 turns towards
  // (r3 - 0.5, r4 - 0.5) = (0.5, 0) with no deviation, and the new heading draws its own speed.
  for (int i = 0; i < 6; ++i) {
    world->random.script({0.95f});
    hen().compute_new_animal_state();
  }
  world->random.script({0.95f, 0.05f, 0.5f, 0.5f, 1.0f, 0.5f, 0.5f, 0.5f, 0.5f});
  hen().compute_new_animal_state();
  EXPECT_NEAR(glm::distance(hen().motion_dir(), Vec3(1, 0, 0)), 0.0f, 1e-5f);
  EXPECT_FLOAT_EQ(hen().speed(), 0.9f);
  EXPECT_FLOAT_EQ(a.state("move")->speed, 0.9f);
}

TEST_F(AnimalTest, WithTheDefaultsAnAnimalStandsFarMoreOftenThanItWalks) {
  load(std::string(R"({"objects": [)") + yard_walls + "," + animal("hen", {0, 0.3f, 0}) + "]}");
  world->random.seed(11);
  int walking = 0;
  for (int i = 0; i < 3000; ++i) {
    frames(1);
    if (hen().speed() > 0.3f) ++walking;
  }
  EXPECT_LT(walking, 3000 / 3);
}

// Walking in a walled yard for two minutes: it never leaves it, and walls turn it round.
TEST_F(AnimalTest, AnimalInAWalledYardStaysInsideAndTurnsFromTheWalls) {
  load(std::string(R"({"objects": [)") + yard_walls + "," +
       animal("hen", {0, 0.3f, 0}, R"(, "tendance_au_mvt": 0.9, "max_vitesse_animal": 2)") + "]}");
  world->random.seed(5);
  int turns = 0;
  Vec3 heading{0.0f};
  for (int i = 0; i < 6000; ++i) {
    frames(1);
    const Vec3 p = at("/hen").position();
    ASSERT_LT(std::abs(p.x), 3.9f) << "frame " << i;
    ASSERT_LT(std::abs(p.z), 3.9f) << "frame " << i;
    if (hen().motion_dir() != heading) ++turns, heading = hen().motion_dir();
  }
  EXPECT_GT(turns, 10);
  EXPECT_FALSE(world->log.contains("controle_animal"));
}

TEST_F(AnimalTest, AnimalWithoutControllerOrClipsLogsOneLineAndTheSceneRuns) {
  load(R"({"objects": [
    {"name": "no_body", "components": [{"type": "controle_animal"}]},
    {"name": "no_clips", "components": [{"type": "CharacterController"}, {"type": "controle_animal"}]}]})");
  frames(50);
  EXPECT_TRUE(world->log.contains("controle_animal on \"/no_body\": no CharacterController"));
  EXPECT_TRUE(world->log.contains("controle_animal on \"/no_clips\": no Animation with a \"move\" clip"));
}

}  // namespace
