/*
 * Drives the sky component by changing the hour in the global settings and letting scene time
 * pass, then reads the results from the sun and moon lights, the render settings and the rotation
 * of the sky object. The component works on a half-second period, so a new hour shows only after
 * enough frames have run. Expected values build on each other: the lights give the ambient light,
 * the ambient light gives the fog, and the fog gives the skybox tint. Several tests write an odd
 * intensity into a light and look whether it survives, which tells whether an update took place.
 * The arc functions are checked at the end without a world.
 */
#include "town/environment/jour_nuit.hpp"

#include "tests/town/environment/environment_world.hpp"

#include <cmath>

namespace town_test {
namespace {

using engine::Vec4;

// Blend curves are the identity, so a skybox's tint alpha shows the value it was evaluated at.
const char* const scene = R"({"objects": [
  {"name": "App_control_and_GUI", "components": [{"type": "global_settings_script", "time_of_day": 12}]},
  {"name": "Sky", "components": [{"type": "jour_nuit",
      "angle_azimuth": 30,
      "light_soleil": "/Sky/Sun", "light_lune": "/Sky/Moon",
      "soleil_base_color": [1, 0.9, 0.8, 1],
      "FogColor": [1, 0.5, 1, 1],
      "ambient_etoiles": [0.1, 0.1, 0.2, 0],
      "courbe_spread_fog": {"keys": [[0, 0.5, 0, 0], [24, 0.5, 0, 0]]},
      "skybox_0_6": "sky_night", "skybox_6_12": "sky_morning",
      "skybox_12_17": "sky_day", "skybox_17_24": "sky_evening",
      "fondu_nuit_matin": {"keys": [[0, 0, 1, 1], [24, 24, 1, 1]]},
      "fondu_matin_jour": {"keys": [[0, 0, 1, 1], [24, 24, 1, 1]]},
      "fondu_jour_soir": {"keys": [[0, 0, 1, 1], [24, 24, 1, 1]]},
      "fondu_soir_nuit": {"keys": [[0, 0, 1, 1], [24, 24, 1, 1]]}}],
   "children": [
     {"name": "Sun", "components": [{"type": "Light", "color": [0.3, 0.3, 0.3, 1]}]},
     {"name": "Moon", "components": [{"type": "Light", "color": [0.5, 0.5, 0.5, 0.25]}]}]}
]})";

class JourNuitTest : public EnvironmentTest {
 protected:
  void SetUp() override {
    // These are the names the scene gives to its four skyboxes, and the tests recognise the chosen
    // skybox by them.
    for (const char* name : {"sky_night", "sky_morning", "sky_day", "sky_evening"}) material(name, "skybox");
    load(scene);
  }
  // Runs 30 frames of 0.02 s, which is longer than the half-second period, so at least one update
  // sees the new hour before this returns.
  void set_hour(float h) {
    comp<town::global_settings_script>("/App_control_and_GUI").time_of_day = h;
    run(0.6f);
  }
  engine::Light& sun() { return comp<engine::Light>("/Sky/Sun"); }
  engine::Light& moon() { return comp<engine::Light>("/Sky/Moon"); }
  engine::RenderSettings& settings() { return world->singleton<engine::RenderSettings>(); }
};

// What one hour must give. A light's colour is compared only if that light is on. The value
// tint_alpha is the time in hours since the expected skybox took over, because the blend curves
// return their input: 18 - 17 = 1 and 23 - 17 = 6 for the evening sky.
struct HourCase {
  float hour;
  bool sun_on;
  float sun_intensity;
  Vec4 sun_color;
  bool moon_on;
  float moon_intensity;
  Vec4 moon_color;
  const char* skybox;
  float tint_alpha;
};

// The hours run one after another in the same world, so a light that is off may keep a colour from
// an earlier row. At 5.9 both lights are off although the morning sky has already begun at 5.83.
TEST_F(JourNuitTest, HoursGiveTheirSky) {
  // The moon's arc runs from 18 to 4, ten hours. At 3 it is nine hours in, so the angle is 0.9 pi
  // and the sine about 0.309. The different powers of it give about 0.91, 0.79 and 0.70 for red,
  // green and blue, a reddish low moon.
  const float b3 = std::sin(0.9f * 3.1415927f);
  const HourCase cases[] = {
      {6, true, 0, {0, 0, 0, 1}, false, 0, {0.5f, 0.5f, 0.5f, 0.25f}, "sky_morning", 6 - 5.83f},
      {12, true, 1, {1, 0.9f, 0.8f, 1}, false, 0, {0.5f, 0.5f, 0.5f, 0.25f}, "sky_day", 0},
      {18, false, 0, {1, 0.9f, 0.8f, 1}, true, 0, {0, 0, 0, 0.25f}, "sky_evening", 1},
      {23, false, 0, {1, 0.9f, 0.8f, 1}, true, 1, {1, 1, 1, 0.25f}, "sky_evening", 6},
      {3,
       false,
       0,
       {1, 0.9f, 0.8f, 1},
       true,
       std::pow(b3, 0.2f),
       {std::pow(b3, 0.08f), std::pow(b3, 0.2f), std::pow(b3, 0.3f), 0.25f},
       "sky_night",
       3},
      {5.9f, false, 0, {1, 0.9f, 0.8f, 1}, false, 0, {0, 0, 0, 0.25f}, "sky_morning", 0.07f},
  };
  for (const HourCase& c : cases) {
    SCOPED_TRACE(c.hour);
    set_hour(c.hour);
    EXPECT_EQ(at("/Sky/Sun").active_self(), c.sun_on);
    EXPECT_NEAR(sun().intensity, c.sun_intensity, 1e-5f);
    if (c.sun_on) expect_vec(sun().color, c.sun_color);
    EXPECT_EQ(at("/Sky/Moon").active_self(), c.moon_on);
    EXPECT_NEAR(moon().intensity, c.moon_intensity, 1e-5f);
    if (c.moon_on) expect_vec(moon().color, c.moon_color);

    // Built from the lights' actual values, which were checked just above. At noon this is (0.1 +
    // 1, 0.1 + 0.9, 0.2 + 0.8, 0 + 1) = (1.1, 1, 1, 1), so the sum is expected to go above 1
    // without being clamped.
    const Vec4 ambient = Vec4(0.1f, 0.1f, 0.2f, 0.0f) + sun().color * sun().intensity + moon().color * moon().intensity;
    expect_vec(settings().ambient_light, ambient);
    // The factor 0.5 is the value of the scene's flat fog curve, and the vector is its FogColor.
    // Noon gives (0.55, 0.25, 0.5, 0.5).
    const Vec4 fog = ambient * 0.5f * Vec4(1, 0.5f, 1, 1);
    expect_vec(settings().fog_color, fog);

    ASSERT_TRUE(settings().skybox);
    EXPECT_EQ(settings().skybox->name, c.skybox);
    // The tint takes its colour from the fog but its alpha from the blend curve, while the fog
    // tint below takes all four channels from the fog.
    expect_vec(settings().skybox->get_color("_Tint"), Vec4(fog.x, fog.y, fog.z, c.tint_alpha), 1e-4f);
    expect_vec(settings().skybox->get_color("_FogTint"), fog);
    // A day of 24 hours is a full turn, so an hour is 15 degrees and noon is 180. The 30 is the
    // scene's angle_azimuth.
    EXPECT_TRUE(engine::nearly_equal(at("/Sky").rotation(), engine::euler(30.0f, 0.0f, c.hour * 15.0f)));
  }
}

TEST_F(JourNuitTest, WorksOnlyWhenTheHourChanges) {
  set_hour(12);
  // An update at noon would set 1, so 0.25 can last through the next two seconds only if no update
  // touches the light.
  sun().intensity = 0.25f;
  run(2.0f);
  EXPECT_EQ(sun().intensity, 0.25f);
  set_hour(13);
  EXPECT_NE(sun().intensity, 0.25f);
}

TEST_F(JourNuitTest, FirstUpdateComesHalfASecondAfterStart) {
  frames(1);
  sun().intensity = 0.25f;  // the scene starts at noon, which the first update would set to 1
  // 23 frames, which with the one above makes 24 or 0.48 s, just short of the half second. The
  // three frames that follow reach 0.54 s and pass it.
  run(0.46f);
  EXPECT_EQ(sun().intensity, 0.25f);
  run(0.06f);
  EXPECT_EQ(sun().intensity, 1.0f);
  EXPECT_EQ(comp<town::jour_nuit>("/Sky").heure, 12.0f);
}

// A start at exactly midnight equals the initial previous hour; the first step must still draw the night sky.
TEST_F(JourNuitTest, StartAtMidnightDrawsTheNightSky) {
  // No frame has run since the scene was loaded, so the component sees midnight from its first
  // frame on and not the noon written in the scene.
  comp<town::global_settings_script>("/App_control_and_GUI").time_of_day = 0.0f;
  run(0.6f);
  ASSERT_TRUE(settings().skybox);
  EXPECT_EQ(settings().skybox->name, "sky_night");
  EXPECT_TRUE(at("/Sky/Moon").active_self());
  EXPECT_FALSE(at("/Sky/Sun").active_self());
  EXPECT_TRUE(engine::nearly_equal(at("/Sky").rotation(), engine::euler(30.0f, 0.0f, 0.0f)));
  // Shows that midnight is drawn once and not again on each period: a second update within the
  // next second would overwrite this value.
  moon().intensity = 0.25f;
  run(1.0f);
  EXPECT_EQ(moon().intensity, 0.25f);
}

// The scene gives the light a grey of 0.3, so the first check shows that the base colour is
// applied at the start, before the first update. The low sun at 7 then changes the colour, and
// without that step the check after quitting would prove nothing.
TEST_F(JourNuitTest, QuitRestoresTheSunsBaseColour) {
  frames(1);
  expect_vec(sun().color, Vec4(1, 0.9f, 0.8f, 1));
  set_hour(7);
  EXPECT_LT(sun().color.x, 1.0f);
  world->quit();
  expect_vec(sun().color, Vec4(1, 0.9f, 0.8f, 1));
}

// The first function maps the hours from rise to set onto 0 to pi: 12 is 6 of the 12 hours from 6
// to 18, so pi / 2. The second does the same for an arc across midnight: 23 is 5 of the 10 hours
// from 18 to 4, and 3 is 9 of them. The end hour and hours outside give exactly 0. In the third, a
// negative angle must give 0, since its sine is negative and has no real power of 0.1.
TEST(JourNuitArcs, PureFunctions) {
  using town::jour_nuit;
  const float pi = 3.1415927f;
  EXPECT_FLOAT_EQ(jour_nuit::calc_index_zero_a_pi(12, 6, 18), pi / 2);
  EXPECT_EQ(jour_nuit::calc_index_zero_a_pi(18, 6, 18), 0.0f);
  EXPECT_EQ(jour_nuit::calc_index_zero_a_pi(5, 6, 18), 0.0f);
  EXPECT_FLOAT_EQ(jour_nuit::calc_index_zero_a_pi_inv(23, 18, 4), pi / 2);
  EXPECT_FLOAT_EQ(jour_nuit::calc_index_zero_a_pi_inv(3, 18, 4), 0.9f * pi);
  EXPECT_EQ(jour_nuit::calc_index_zero_a_pi_inv(4, 18, 4), 0.0f);
  EXPECT_EQ(jour_nuit::calcule_intensite_couleur_soleil(-1.0f, 0.1f), 0.0f);
  EXPECT_FLOAT_EQ(jour_nuit::calcule_intensite_couleur_soleil(pi / 2, 0.1f), 1.0f);
}

}  // namespace
}  // namespace town_test
