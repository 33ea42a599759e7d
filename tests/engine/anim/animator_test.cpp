#include "engine/anim/animator.hpp"
#include "tests/support/world_fixture.hpp"

using namespace testing_support;

namespace {

class AnimatorStates : public WorldTest {};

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

}  // namespace
