/*
 * Runs the startup settings inside a loaded scene and feeds them scripted key presses. Frames then
 * show how held keys move the clock, how the scene is prepared on the first frame and how the
 * first key removes the hint object. The order matters: a scene is loaded, the key script is set,
 * and only then are the frames stepped that cover it.
 */
#include "engine/render/render_model.hpp"
#include "tests/support/world_fixture.hpp"
#include "town/common/global_settings_script.hpp"

using namespace testing_support;

namespace {

class StartupSettings : public WorldTest {
 protected:
  void start(float time_of_day) {
    // The hint loads active and the two touch controls inactive, so a change in either shows that
    // the first frame has done its work.
    load(R"({"objects": [
      {"name": "App_control_and_GUI", "components": [{"type": "App_control"},
         {"type": "global_settings_script", "GoToDisableAtFirstMove": "/hint", "time_of_day": )" +
         std::to_string(time_of_day) + R"(}, {"type": "Platforms", "Mobile": ["/joystick", "/touch_look"]}]},
      {"name": "hint"}, {"name": "joystick", "active": false}, {"name": "touch_look", "active": false}]})");
  }
  float time_of_day() { return comp<town::global_settings_script>("/App_control_and_GUI").time_of_day; }
};

TEST_F(StartupSettings, KeysShiftTheTimeOfDayOneMinuteAFrame) {
  struct Case {
    const char* keys;
    float start;
    float expected;
  };
  const Case cases[] = {
      {R"([{"frame": 2, "key": "p", "frames": 60}])", 12.0f, 13.0f},
      {R"([{"frame": 2, "key": "keypad plus", "frames": 60}])", 23.5f, 0.5f},
      {R"([{"frame": 2, "key": "m", "frames": 60}])", 0.5f, 23.5f},
      {R"([{"frame": 2, "key": "p", "frames": 60}, {"frame": 2, "key": "keypad minus", "frames": 60}])", 9.0f, 9.0f}};
  // Sixty frames of one minute make one hour, and the clock wraps at midnight: 23.5 + 1 becomes
  // 0.5, and 0.5 - 1 becomes 23.5. Opposite keys held together cancel out. Seventy frames outlast
  // the hold.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    reset();
    start(c.start);
    script(c.keys);
    frames(70);
    EXPECT_NEAR(time_of_day(), c.expected, 1e-3f);
  }
}

TEST_F(StartupSettings, HintIsNeverSeenAndGoneAtTheFirstKey) {
  start(12.0f);
  // Fog is switched off before the first frame, so finding it on afterwards proves that the
  // settings set it.
  world->singleton<engine::RenderSettings>().fog = false;
  frames(1);
  EXPECT_FALSE(at("/hint").active_self());
  EXPECT_TRUE(world->singleton<engine::RenderSettings>().fog);
  EXPECT_TRUE(at("/joystick").active_self());
  EXPECT_TRUE(at("/touch_look").active_self());
  script(R"([{"frame": 3, "key": "space"}])");
  frames(3);
  // The hint was already inactive, so only its absence shows that it was destroyed; the reference
  // to it then tests false.
  EXPECT_EQ(world->find_path("/hint", true), nullptr);
  EXPECT_FALSE(comp<town::global_settings_script>("/App_control_and_GUI").GoToDisableAtFirstMove);
}

// The hint is whatever the author named, the control object or one of its parents included; a
// platform list that shows it again lets the settings run until the first key destroys it.
TEST_F(StartupSettings, AHintThatHoldsTheSettingsTakesThemAlongAtTheFirstKey) {
  for (const std::string hint : {"/HUD/App_control_and_GUI", "/HUD"}) {
    SCOPED_TRACE(hint);
    reset();
    load(std::string(R"({"objects": [
      {"name": "HUD", "children": [{"name": "App_control_and_GUI", "components": [{"type": "App_control"},
         {"type": "global_settings_script", "GoToDisableAtFirstMove": ")") +
         hint + R"("}]}]},
      {"name": "touch", "components": [{"type": "Platforms", "Mobile": [")" +
         hint + R"("]}]}]})");
    // The platform list has to win over the hiding of the hint, or the settings would be inactive
    // and never see the key.
    frames(1);
    ASSERT_TRUE(at(hint).active_in_hierarchy());
    // The key is also one that shifts the clock, and it is held on after the frame that destroys
    // the settings, so key handling has to survive losing its own component.
    script(R"([{"frame": 3, "key": "p", "frames": 5}])");
    frames(6);
    EXPECT_EQ(world->find_path(hint, true), nullptr);
    // Only the hint's tree goes; an object beside it stays.
    EXPECT_NE(world->find_path("/touch", true), nullptr);
  }
}

}  // namespace
