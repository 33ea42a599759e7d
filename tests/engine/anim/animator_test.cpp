/*
 * Checks the animator's triggers and its change of controller. States may be entered directly by a
 * trigger, showing or hiding objects as they begin, or through transitions that are weighed when a
 * frame runs; the tests call frames() only where the second kind or a start is involved.
 */
#include "engine/anim/animator.hpp"
#include "tests/support/world_fixture.hpp"

#include <fmt/format.h>

using namespace testing_support;

namespace {

class AnimatorStates : public WorldTest {};

// No frame is run here: each set_trigger call enters its state before it returns. The history
// holds all three names, whether a state took the trigger, or consume_trigger did.
TEST_F(AnimatorStates, TriggersEnterStatesThatShowAndHideObjects) {
  load(R"({"objects": [{"name": "menu", "components": [{"type": "Animator", "states": [
             {"name": "shown", "entered_by": "show_btn", "show": ["/menu/panel"]},
             {"name": "hidden", "entered_by": "hide_btn", "hide": ["/menu/panel"]}]}],
           "children": [{"name": "panel", "active": false}]}]})");
  auto& anim = comp<engine::Animator>("/menu");
  anim.set_trigger(engine::Animator::string_to_hash("show_btn"));
  EXPECT_TRUE(at("/menu/panel").active_self());
  EXPECT_EQ(anim.current_state, "shown");
  EXPECT_FALSE(anim.is_trigger_set(engine::Animator::string_to_hash("show_btn")));  // the state took it
  anim.set_trigger(engine::Animator::string_to_hash("hide_btn"));
  EXPECT_FALSE(at("/menu/panel").active_self());
  const engine::NameId other = engine::Animator::string_to_hash("wave");
  anim.set_trigger(other);  // no state is entered by it: it waits
  EXPECT_TRUE(anim.consume_trigger(other));
  EXPECT_FALSE(anim.is_trigger_set(other));
  EXPECT_EQ(anim.trigger_history, (std::vector<std::string>{"show_btn", "hide_btn", "wave"}));
}

// A long run keeps the newest triggers only, in the order they were set.
TEST_F(AnimatorStates, TriggerHistoryKeepsTheNewestTriggersOnly) {
  load(R"({"objects": [{"name": "npc", "components": [{"type": "Animator"}]}]})");
  auto& anim = comp<engine::Animator>("/npc");
  const int kept = static_cast<int>(engine::max_trigger_history);
  // More than three times the limit, and not a multiple of it, so a store that wraps round would
  // be caught in mid-turn. With a limit of 10, 35 are set and t25 to t34 must remain.
  const int set = 3 * kept + 5;
  for (int i = 0; i < set; ++i) anim.set_trigger(engine::Animator::string_to_hash(fmt::format("t{}", i)));
  std::vector<std::string> newest;
  for (int i = set - kept; i < set; ++i) newest.push_back(fmt::format("t{}", i));
  EXPECT_EQ(anim.trigger_history, newest);
}

// Another controller's states replace the animator's, and it starts in their default state whether
// given before its start (a clone still naming the template's state) or after.
TEST_F(AnimatorStates, AGivenControllerStartsInItsDefaultState) {
  for (const bool started : {false, true}) {
    SCOPED_TRACE(started ? "given after the start" : "given before the start");
    reset();
    load(R"({"objects": [
      {"name": "toon", "components": [{"type": "Animator", "default_state": "idle", "current_state": "idle",
         "states": [{"name": "idle"}]}]},
      {"name": "controller", "components": [{"type": "Animator", "default_state": "stand", "states": [
         {"name": "stand", "transitions": [{"to": "stroll", "conditions": [{"parameter": "go", "mode": "if"}]}]},
         {"name": "stroll"}]}]}]})");
    auto& toon = comp<engine::Animator>("/toon");
    // One frame lets the animator enter "idle" first, so the replacement has to leave a running
    // state; without it, only the name read from the scene is there to be overridden.
    if (started) frames(1);
    toon.use_controller(comp<engine::Animator>("/controller"));
    frames(1);
    EXPECT_EQ(toon.current_state, "stand");
    // Reaching "stroll" shows that the controller's transitions came over together with its
    // states.
    toon.set_trigger(engine::Animator::string_to_hash("go"));
    frames(1);
    EXPECT_EQ(toon.current_state, "stroll");
  }
}

}  // namespace
