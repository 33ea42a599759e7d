#include "engine/anim/animator.hpp"
#include "tests/support/world_fixture.hpp"
#include "town/frame/btn.hpp"

#include <algorithm>
#include <functional>

using namespace testing_support;

namespace {

// Sets, on leaving a state, the trigger that enters it.
struct Rewave : engine::StateBehaviour {
  void on_state_exit(engine::Animator& a, const std::string&) override {
    a.set_trigger(engine::Animator::string_to_hash("wave"));
  }
};

// A shown button within its delay runs its actions when clicked; these click buttons again.
std::string shown_button(const std::string& name, const std::string& actions) {
  return R"({"name": ")" + name + R"(", "components": [{"type": "btn", "delay": 5, "btn_state": true, "timer": 5,
             "func_to_call_when_clicked": )" +
         actions + "}]}";
}

// The cases drive the fixture from their own functions.
class ReentryGuard : public WorldTest {
 public:
  using WorldTest::at;
  using WorldTest::comp;
  int lines_with(const std::string& part) const {
    const auto& lines = world->log.captured();
    return static_cast<int>(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != l.npos; }));
  }
  void click(const std::string& path) { engine::invoke({at(path).ref(), "", "BTN_clicked", {}}); }
};

struct Case {
  const char* name;
  std::string scene;
  std::function<void(ReentryGuard&)> start;
  const char* line;
  std::function<bool(ReentryGuard&)> rest_ran;
};

// Each loop ends with one line; the work around the refused step still runs (the lamp is lit by
// the action after the refused click, the state is entered by the outer trigger).
TEST_F(ReentryGuard, LoopsThroughActionsAndStateChangesEndWithOneLine) {
  const auto wave = [](ReentryGuard& t) {
    auto& a = t.comp<engine::Animator>("/npc");
    a.add_behaviour("wave", std::make_unique<Rewave>());
    a.set_trigger(engine::Animator::string_to_hash("wave"));
    a.set_trigger(engine::Animator::string_to_hash("wave"));
  };
  const auto entered = [](ReentryGuard& t) { return t.comp<engine::Animator>("/npc").current_state == "wave"; };
  const auto lamp_lit = [](ReentryGuard& t) {
    return t.at("/lamp").active_self() && t.comp<town::btn>("/a").btn_state;
  };
  const std::string lamp = R"({"name": "lamp", "active": false})";
  const std::string lit = R"({"target": "/lamp", "operation": "set_active", "argument": true})";
  const Case cases[] = {
      {"a state's exit entering it again",
       R"({"name": "npc", "components": [{"type": "Animator", "states": [{"name": "wave", "entered_by": "wave"}]}]})",
       wave, "animator on \"/npc\": state \"wave\" not entered: more than 32 state changes nested", entered},
      {"a button clicking itself",
       shown_button("a", R"([{"target": "/a", "operation": "BTN_clicked"}, )" + lit + "]") + ", " + lamp,
       [](ReentryGuard& t) { t.click("/a"); },
       "operation \"BTN_clicked\" on \"/a\" refused: it is already running there", lamp_lit},
      {"two buttons clicking each other",
       shown_button("a", R"([{"target": "/b", "operation": "BTN_clicked"}])") + ", " +
           shown_button("b", R"([{"target": "/a", "operation": "BTN_clicked"}, )" + lit + "]") + ", " + lamp,
       [](ReentryGuard& t) { t.click("/a"); },
       "operation \"BTN_clicked\" on \"/a\" refused: it is already running there", lamp_lit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset();
    load(R"({"objects": [)" + c.scene + "]}");
    frames(1);
    c.start(*this);
    frames(1);
    EXPECT_EQ(lines_with(c.line), 1);
    EXPECT_EQ(lines_with("refused") + lines_with("not entered"), 1);
    EXPECT_TRUE(c.rest_ran(*this));
  }
}

}  // namespace
