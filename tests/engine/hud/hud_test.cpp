#include "tests/support/world_fixture.hpp"

using namespace testing_support;

namespace {

class HudInput : public WorldTest {};

// A button in the bottom-left corner (input points have their origin at the bottom left).
constexpr const char* scene = R"({"objects": [
  {"name": "joy", "components": [{"type": "HudButton", "rect": [0, 620, 100, 100],
     "on_click": [{"target": "/log", "operation": "send", "argument": null}],
     "on_pointer_down": [{"target": "/down", "operation": "send"}],
     "on_pointer_up": [{"target": "/up", "operation": "send"}]}]},
  {"name": "log", "components": [{"type": "MessageSender", "message": "clicked", "how": "object", "target": "/ear", "when": "never"}]},
  {"name": "down", "components": [{"type": "MessageSender", "message": "down", "how": "object", "target": "/ear", "when": "never"}]},
  {"name": "up", "components": [{"type": "MessageSender", "message": "up", "how": "object", "target": "/ear", "when": "never"}]},
  {"name": "ear", "components": [{"type": "MessageProbe", "messages": ["clicked", "down", "up"]}]}]})";

TEST_F(HudInput, PointersPressAndReleaseTheButtonTheyWentDownOn) {
  load(scene);
  script(R"([{"frame": 2, "touch": {"id": 4, "phase": "began", "position": [50, 50]}},
             {"frame": 3, "touch": {"id": 4, "phase": "moved", "position": [400, 300]}},
             {"frame": 4, "touch": {"id": 4, "phase": "ended", "position": [400, 300]}},
             {"frame": 5, "mouse_position": [500, 500]}, {"frame": 5, "mouse_button": 0, "frames": 1}])");
  frames(6);
  std::vector<std::string> heard;
  for (const std::string& l : world->log.captured()) {
    if (l.rfind("probe", 0) == 0) heard.push_back(l.substr(l.find(": ") + 2, l.find(" none") - l.find(": ") - 2));
  }
  EXPECT_EQ(heard, (std::vector<std::string>{"\"down\"", "\"clicked\"", "\"up\""}));
  auto& hud = *world->find_service<engine::Hud>();
  EXPECT_TRUE(hud.over_hud(*world, {50, 50}));
  EXPECT_FALSE(hud.over_hud(*world, {500, 500}));
}

TEST_F(HudInput, ActionsShowAndHideObjects) {
  load(R"({"objects": [{"name": "show", "components": [{"type": "HudButton",
              "on_click": [{"target": "/tour", "operation": "set_active", "argument": true}]}]},
           {"name": "bad", "components": [{"type": "HudButton",
              "on_click": [{"target": "/tour", "operation": "set_active", "argument": 1}]}]},
           {"name": "tour", "active": false}]})");
  auto& hud = *world->find_service<engine::Hud>();
  EXPECT_TRUE(hud.press(*world, "/show"));
  EXPECT_TRUE(at("/tour").active_self());
  hud.press(*world, "/bad");
  EXPECT_TRUE(world->log.contains("operation \"set_active\" on \"/tour\" needs true or false"));
}

}  // namespace
