/*
 * Checks a light that flickers like a fire and a light whose shadows fade with the distance of the
 * camera. Both components draw random numbers, so the tests script the world's generator before
 * loading. The flicker tests make the same draws on a second generator and compare the light with
 * the targets these give. The fader tests place the camera at a chosen squared distance, then
 * either call the fader's test directly or let scene time pass for its periodic task.
 */
#include "town/environment/light_behaviours.hpp"

#include "tests/town/environment/environment_world.hpp"

#include <fmt/format.h>

namespace town_test {
namespace {

using engine::Vec3;

// The flicker sits on the parent and the light on its child, so the component has to find the
// light below itself. The child has no position of its own and starts at (1, 2, 3), with a base
// intensity of 2.
class FireFlickerTest : public EnvironmentTest {
 protected:
  // Doubled braces are literal braces to the formatter, and the single pairs take speed, min and
  // max in that order. The bounds are percentages of the base intensity.
  void load_fire(float speed, float min, float max) {
    load(fmt::format(R"({{"objects": [{{"name": "Fire", "position": [1, 2, 3], "components": [
        {{"type": "fire_light_flicker", "IntensityVariationSpeed": {}, "IntensityVariationMin": {},
         "IntensityVariationMax": {}}}],
        "children": [{{"name": "Glow", "components": [{{"type": "Light", "intensity": 2}}]}}]}}]}})",
                     speed, min, max));
  }
  engine::Light& light() { return comp<engine::Light>("/Fire/Glow"); }
};

// The same draws on a second source give the targets the flicker must reach.
struct Draw {
  float luminance;
  Vec3 position;
};
// The order of the draws matters: intensity first, then position, as both generators hand out the
// same list from the front. With base 2, bounds 0 to 100 and a first draw of 0.25, the intensity
// is 2 * 0.25 = 0.5.
Draw expected_draw(engine::Random& r, float base, float min, float max) {
  const float l = base * r.range(min / 100.0f, max / 100.0f);
  return {l, Vec3(1, 2, 3) + r.inside_unit_sphere() * 0.3f};
}

const std::vector<float> draws = {0.25f, 0.5f, 0.1f, 0.9f, 0.75f, 0.2f, 0.6f, 0.3f};

// Speed 50 times a frame of 0.02 s is a step of 1, so the light reaches its target within the
// frame and draws a new one on the next. That is why the reference draws once per frame.
TEST_F(FireFlickerTest, JumpsToEachNewTargetAtTheDefaultSpeed) {
  world->random.script(draws);
  engine::Random ref;
  ref.script(draws);
  load_fire(50, 0, 100);
  for (int frame = 0; frame < 3; ++frame) {
    SCOPED_TRACE(frame);
    const Draw d = expected_draw(ref, 2.0f, 0, 100);
    frames(1);
    EXPECT_NEAR(light().intensity, d.luminance, 1e-5f);
    expect_vec(at("/Fire/Glow").position(), d.position, 1e-5f);
  }
}

// Speed 5 gives a step of 0.1 per frame towards the target of 0.5: from 2 to 1.85, then to 1.715.
// The reference draws once for both frames, because a new target is taken only near the old one.
TEST_F(FireFlickerTest, ApproachesTheTargetSmoothlyAtLowSpeed) {
  world->random.script(draws);
  engine::Random ref;
  ref.script(draws);
  load_fire(5, 0, 100);
  const Draw d = expected_draw(ref, 2.0f, 0, 100);  // 0.5: far from 2, so no new draw for a while
  frames(1);
  float expected = 2.0f + (d.luminance - 2.0f) * 0.1f;
  EXPECT_NEAR(light().intensity, expected, 1e-5f);
  frames(1);
  expected += (d.luminance - expected) * 0.1f;
  EXPECT_NEAR(light().intensity, expected, 1e-5f);
}

// With both bounds at 40 percent, any draw gives 0.4 * 2 = 0.8. The position must have moved, but
// by no more than the radius of 0.3.
TEST_F(FireFlickerTest, EqualBoundsKeepTheIntensityOnlyThePositionWanders) {
  world->random.script(draws);
  load_fire(50, 40, 40);
  for (int i = 0; i < 4; ++i) {
    frames(1);
    EXPECT_NEAR(light().intensity, 0.8f, 1e-5f);
  }
  EXPECT_GT(glm::distance(at("/Fire/Glow").position(), Vec3(1, 2, 3)), 0.0f);
  EXPECT_LE(glm::distance(at("/Fire/Glow").position(), Vec3(1, 2, 3)), 0.3f + 1e-5f);
}

class ShadowFaderTest : public EnvironmentTest {
 protected:
  // The one scripted number decides the fader's period: 0 gives 1.5 s and 1 gives 2.5 s in the
  // tests below. The light's type is set after loading but before the first frame, so the fader
  // starts with the right type.
  void load_light(engine::LightType type, float random_r) {
    world->random.script({random_r});
    load(R"({"objects": [
      {"name": "Camera", "position": [0, 0, 0], "components": [{"type": "Camera", "main": true}]},
      {"name": "Lamp", "position": [0, 1, 0], "components": [
        {"type": "Light", "shadows": 2, "shadow_strength": 0.8}, {"type": "point_light_shadow_fader"}]}]})");
    light().type = type;
    frames(1);
  }
  engine::Light& light() { return comp<engine::Light>("/Lamp"); }
  town::point_light_shadow_fader& fader() { return comp<town::point_light_shadow_fader>("/Lamp"); }
  // The lamp is at (0, 1, 0), so moving the camera along z by the root of s makes the squared
  // distance s.
  void camera_at_squared_distance(float s) { at("/Camera").set_position(Vec3(0, 1, std::sqrt(s))); }
};

TEST_F(ShadowFaderTest, FadesLinearlyInSquaredDistance) {
  load_light(engine::LightType::point, 0.5f);
  const struct {
    float s;
    engine::ShadowMode mode;
    float strength;
  } cases[] = {{4.0f, engine::ShadowMode::soft, 0.8f},
               {9.0f, engine::ShadowMode::soft, 0.8f},
               {13.5f, engine::ShadowMode::soft, 0.4f},
               {17.9f, engine::ShadowMode::soft, 0.8f * (1.0f - 8.9f / 9.0f)},
               {9.0f + 0.996f * 9.0f, engine::ShadowMode::none, -1.0f},
               {100.0f, engine::ShadowMode::none, -1.0f},
               {1.0f, engine::ShadowMode::soft, 0.8f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.s);
    camera_at_squared_distance(c.s);
    fader().test();
    EXPECT_EQ(light().shadows, c.mode);
    // A negative strength in the table means that shadows are off and their strength is not
    // compared.
    if (c.strength >= 0.0f) {
      EXPECT_NEAR(light().shadow_strength, c.strength, 1e-4f);
    }
  }
}

TEST_F(ShadowFaderTest, TestsAtStartThenEveryRandomisedPeriod) {
  load_light(engine::LightType::point, 1.0f);
  EXPECT_FLOAT_EQ(fader().period(), 2.5f);
  EXPECT_EQ(light().shadows, engine::ShadowMode::soft);  // the camera starts within the fade start
  camera_at_squared_distance(100.0f);
  // With the first frame this makes 2.42 s, still within the period of 2.5 s. The next 0.2 s pass
  // it, and the far camera is noticed.
  run(2.4f);
  EXPECT_EQ(light().shadows, engine::ShadowMode::soft);
  run(0.2f);
  EXPECT_EQ(light().shadows, engine::ShadowMode::none);
}

// No frame runs between switching the lamp on again and the checks, so both the new period and the
// first test must happen during the activation itself.
TEST_F(ShadowFaderTest, ReenablingStartsAgainWithANewPeriod) {
  load_light(engine::LightType::point, 0.0f);
  EXPECT_FLOAT_EQ(fader().period(), 1.5f);
  world->random.script({1.0f});
  at("/Lamp").set_active(false);
  camera_at_squared_distance(100.0f);
  at("/Lamp").set_active(true);
  EXPECT_FLOAT_EQ(fader().period(), 2.5f);
  EXPECT_EQ(light().shadows, engine::ShadowMode::none);  // the restarted task tests at once
  fader().set_enabled(false);
  camera_at_squared_distance(1.0f);
  // Longer than the longest period of 2.5 s. A task still running would find the near camera and
  // bring the soft shadows back.
  run(3.0f);
  EXPECT_EQ(light().shadows, engine::ShadowMode::none);  // no task while the component is disabled
}

// At a squared distance of 100 a point light would lose its shadows. Both ways to the test are
// tried, the periodic task over three seconds and the direct call.
TEST_F(ShadowFaderTest, DirectionalLightsAreLeftAlone) {
  load_light(engine::LightType::directional, 0.5f);
  camera_at_squared_distance(100.0f);
  run(3.0f);
  fader().test();
  EXPECT_EQ(light().shadows, engine::ShadowMode::soft);
  EXPECT_FLOAT_EQ(light().shadow_strength, 0.8f);
}

}  // namespace
}  // namespace town_test
