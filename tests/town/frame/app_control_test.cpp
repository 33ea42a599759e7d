/*
 * Drives the HUD controller and its buttons with messages and simulated presses, and reads the
 * outcome from button states, animator triggers and the log. The scene nests a toggle button and a
 * confirming button under a toggle menu. Opening and closing them changes a shared freeze count on
 * the controller, which in turn tells the player whether to stay frozen. A probe object logs the
 * messages it hears, so the tests count log lines to learn what was sent. Delays are measured in
 * frames of 0.02 s.
 */
#include "town/frame/App_control.hpp"
#include "engine/anim/animator.hpp"
#include "tests/support/world_fixture.hpp"
#include "town/frame/btn.hpp"

#include <fmt/format.h>

using namespace testing_support;

namespace {

// A HUD with a toggle panel holding a toggle child and a confirmation child whose action counts.
constexpr const char* hud_scene = R"({"objects": [
  {"name": "App_control_and_GUI", "components": [{"type": "App_control",
      "GOS_for_left_joy": ["/joy_left"], "GOS_for_right_joy": ["/joy_right"]}],
   "children": [
     {"name": "modes", "components": [{"type": "HudButton", "on_click": [
        {"target": "/App_control_and_GUI", "component": "App_control", "operation": "swap_triggers_state"}]}]},
     {"name": "menu", "components": [{"type": "Animator"}, {"type": "btn", "delay": 0},
        {"type": "HudButton", "on_click": [{"operation": "BTN_clicked"}]}],
      "children": [
        {"name": "sub", "components": [{"type": "Animator"}, {"type": "btn", "delay": 0},
           {"type": "HudButton", "on_click": [{"operation": "BTN_clicked"}]}]},
        {"name": "confirm", "components": [{"type": "Animator"}, {"type": "btn", "delay": 1,
             "func_to_call_when_clicked": [{"target": "/counter", "operation": "send"}]},
           {"type": "HudButton", "on_click": [{"operation": "BTN_clicked"}]}]}]}]},
  {"name": "joy_left", "active": false}, {"name": "joy_right"},
  {"name": "counter", "components": [{"type": "MessageSender", "message": "confirmed", "how": "object",
      "target": "/listener", "when": "never"}]},
  {"name": "listener", "components": [{"type": "MessageProbe", "messages":
      ["confirmed", "set_player_stuck_mode", "show_fading_text", "set_triggers_state", "set_icons_state"]}]}]})";

class AppControl : public WorldTest {
 protected:
  // The first frame lets the components start, and clearing the captured log afterwards keeps
  // start-up messages out of the counts the tests make.
  void SetUp() override {
    load(hud_scene);
    frames(1);
    world->log.clear_captured();
  }
  town::App_control& control() { return comp<town::App_control>("/App_control_and_GUI"); }
  town::btn& button(const std::string& name) {
    return comp<town::btn>(name == "menu" ? "/App_control_and_GUI/menu" : "/App_control_and_GUI/menu/" + name);
  }
  // Sends the button's message directly, without going through a simulated press, so no frame is
  // needed for the click to take effect.
  void click(const std::string& name) {
    world->send(at(name == "menu" ? "/App_control_and_GUI/menu" : "/App_control_and_GUI/menu/" + name), "BTN_clicked");
  }
  // Counts log lines since SetUp that carry this message with the given value, so repeated sends
  // of the same value add up.
  std::size_t stuck(bool v) {
    return world->log.count(std::string("\"set_player_stuck_mode\" ") + (v ? "true" : "false"));
  }
  // The history keeps triggers in the order they fired, so comparing it whole also catches extra
  // or repeated ones.
  std::vector<std::string> triggers(const std::string& name) {
    const std::string path = name == "menu" ? "/App_control_and_GUI/menu" : "/App_control_and_GUI/menu/" + name;
    return comp<engine::Animator>(path).trigger_history;
  }
};

TEST_F(AppControl, ObserverStaysFrozenWhileAnyPanelIsOpen) {
  click("menu");
  click("sub");
  EXPECT_EQ(control().freeze_count, 2);
  click("sub");
  EXPECT_EQ(control().freeze_count, 1);
  // The count went 1, 2, 1, and each of those steps announced true, which makes three. False is
  // sent only when the count reaches 0.
  EXPECT_EQ(stuck(true), 3u);
  click("menu");
  EXPECT_EQ(control().freeze_count, 0);
  EXPECT_EQ(stuck(false), 1u);
  // With no panel open the toggle takes the count from 0 to 1, and the second call takes it back
  // to 0.
  world->send(at("/App_control_and_GUI"), "TogglePlayerStuckMode");
  EXPECT_EQ(control().freeze_count, 1);
  world->send(at("/App_control_and_GUI"), "TogglePlayerStuckMode");
  EXPECT_EQ(control().freeze_count, 0);
}

TEST_F(AppControl, ConfirmationButtonHidesItselfAfterItsDelayWithoutActing) {
  click("confirm");
  EXPECT_TRUE(button("confirm").btn_state);
  frames(49);  // 0.98 s
  EXPECT_TRUE(button("confirm").btn_state);
  // These frames bring the total to 52, or 1.04 s, just past the button's delay of 1 s.
  frames(3);
  EXPECT_FALSE(button("confirm").btn_state);
  EXPECT_EQ(triggers("confirm"), (std::vector<std::string>{"show_btn", "hide_btn"}));
  // Hiding by timeout must also give back the freeze the click took, or the player would stay
  // stuck.
  EXPECT_EQ(control().freeze_count, 0);
  EXPECT_FALSE(world->log.contains("\"confirmed\""));
}

TEST_F(AppControl, SecondClickWithinTheDelayActsOnceAndStaysShown) {
  click("confirm");
  // Half a second passes, so the second click falls inside the 1 s delay and counts as the
  // confirmation.
  frames(25);
  click("confirm");
  EXPECT_EQ(world->log.count("\"confirmed\""), 1u);
  EXPECT_TRUE(button("confirm").btn_state);
  frames(40);  // 0.8 s after the second click: still within the restarted delay
  EXPECT_TRUE(button("confirm").btn_state);
  // Now 55 frames, or 1.1 s, have passed since the second click, so the restarted delay has run
  // out. Counted from the first click, it would have ended during the 40 frames above.
  frames(15);
  EXPECT_FALSE(button("confirm").btn_state);
}

TEST_F(AppControl, ClosingAToggleClosesShownChildrenOrActsForConfirmingOnes) {
  click("menu");
  click("sub");
  click("confirm");
  // No frame has run since the clicks, so the confirming button's delay cannot have elapsed when
  // the menu closes.
  ASSERT_EQ(control().freeze_count, 3);
  click("menu");
  EXPECT_FALSE(button("menu").btn_state);
  EXPECT_FALSE(button("sub").btn_state);
  EXPECT_EQ(triggers("sub"), (std::vector<std::string>{"show_btn", "hide_btn"}));
  EXPECT_TRUE(button("confirm").btn_state);  // still within its delay: it acted instead of closing
  EXPECT_EQ(world->log.count("\"confirmed\""), 1u);
  // The menu and the toggle child each gave back one freeze, 3 - 2 = 1; the one left belongs to
  // the confirming button, which is still shown.
  EXPECT_EQ(control().freeze_count, 1);
}

TEST_F(AppControl, TriggerModeControlCyclesThroughTheThreeTexts) {
  // The comma makes both calls the loop body, so each press gets a frame of its own to be
  // processed before the next one.
  for (int i = 0; i < 3; ++i) input->feed_press("/App_control_and_GUI/modes"), frames(1);
  std::vector<std::string> shown;
  for (const std::string& l : world->log.captured()) {
    // Skips the six characters of the searched text, so what is kept begins at the opening quote
    // of the message's value. The " at time" tail is cut off in the comparisons below.
    if (l.find("\"show_fading_text\"") != std::string::npos) shown.push_back(l.substr(l.find("text\" ") + 6));
  }
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].substr(0, shown[0].find(" at time")), "\"Montrer tous les déclencheurs\"");
  EXPECT_EQ(shown[1].substr(0, shown[1].find(" at time")), "\"Cacher tous les déclencheurs\"");
  EXPECT_EQ(shown[2].substr(0, shown[2].find(" at time")), "\"Montrer les déclencheurs visés\"");
  EXPECT_EQ(world->log.count("\"set_icons_state\" true"), 1u);
  EXPECT_EQ(world->log.count("\"set_triggers_state\" false"), 2u);
  EXPECT_EQ(control().triggers_mode, town::discrete);
}

// The mode is a scene field that indexes the texts: a stored value outside the three modes starts
// over from the first, with one line, instead of reading outside the table.
TEST_F(AppControl, StoredTriggerModeOutsideTheModesStartsOver) {
  // The values lie just outside 0 to 2 on both sides and at the limits of int. The smallest one is
  // written as a subtraction because 2147483648 does not fit an int, and its negation would give
  // the list mixed types.
  for (const int stored : {-2, -1, 3, 2147483647, -2147483647 - 1}) {
    SCOPED_TRACE(stored);
    // Each round starts with an empty capture, so the counts of one below apply to this stored
    // value alone.
    world->log.clear_captured();
    control().triggers_mode = stored;
    input->feed_press("/App_control_and_GUI/modes");
    frames(1);
    EXPECT_EQ(control().triggers_mode, town::all);
    EXPECT_EQ(world->log.count(fmt::format("App_control on \"/App_control_and_GUI\": triggers_mode {} is not 0, 1 "
                                           "or 2; taken as 0",
                                           stored)),
              1u);
    EXPECT_EQ(world->log.count("\"show_fading_text\" \"Montrer tous les déclencheurs\""), 1u);
  }
}

TEST_F(AppControl, JoystickSideAndQuit) {
  // The scene starts with the left stick inactive and the right one active, so the first message
  // has to change both.
  world->send(at("/App_control_and_GUI"), "set_joy_on_left", true);
  EXPECT_TRUE(at("/joy_left").active_self());
  EXPECT_FALSE(at("/joy_right").active_self());
  world->send(at("/App_control_and_GUI"), "set_joy_on_left", false);
  EXPECT_FALSE(at("/joy_left").active_self());
  EXPECT_TRUE(at("/joy_right").active_self());
  world->send(at("/App_control_and_GUI"), "quit_app");
  // Quitting is only a request recorded by the world, so the test carries on and can read it.
  EXPECT_TRUE(world->quit_requested());
}

}  // namespace
