// The player run from outside: a scene file written from the format's documentation, an input script
// that presses HUD buttons, and the log and state dump it leaves.
#include "tests/support/player_run.hpp"

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using testing_support::PlayerRun;
using testing_support::run_player;

TEST(PlayerScenario, HudButtonsFreezeCountsAndMessagesFollowTheScript) {
  const std::string data = TOWN_TEST_DATA_DIR;
  const PlayerRun r = run_player(data + "/scenes/frame_flow.json --headless --frames 120 --frame-time 0.02 --input " + data +
                               "/scripts/frame_flow_input.json",
                           "frame_flow");
  ASSERT_EQ(r.status, 0);
  // Queued before the first frame, delivered on it in order, once each, never to the seagull.
  EXPECT_EQ(r.lines_with("\"greeting\""),
            (std::vector<std::string>{"probe \"/listener\": \"greeting\" \"first\"",
                                      "probe \"/listener/ear\": \"greeting\" \"first\"",
                                      "probe \"/listener\": \"greeting\" \"second\"",
                                      "probe \"/listener/ear\": \"greeting\" \"second\""}));
  // Menu open, help open, menu closed (closing help too), then the confirmation button twice.
  EXPECT_EQ(r.lines_with("set_player_stuck_mode"),
            (std::vector<std::string>{"probe \"/listener\": \"set_player_stuck_mode\" true",
                                      "probe \"/listener\": \"set_player_stuck_mode\" true",
                                      "probe \"/listener\": \"set_player_stuck_mode\" true",
                                      "probe \"/listener\": \"set_player_stuck_mode\" false",
                                      "probe \"/listener\": \"set_player_stuck_mode\" true",
                                      "probe \"/listener\": \"set_player_stuck_mode\" false"}));
  EXPECT_EQ(r.lines_with("\"confirmed\"").size(), 1u);
  EXPECT_EQ(r.lines_with("show_fading_text"),
            (std::vector<std::string>{"probe \"/listener\": \"show_fading_text\" \"Montrer tous les déclencheurs\"",
                                      "probe \"/listener\": \"show_fading_text\" \"Cacher tous les déclencheurs\"",
                                      "probe \"/listener\": \"show_fading_text\" \"Montrer les déclencheurs visés\""}));
  const auto* control = r.component("/App_control_and_GUI", "App_control");
  ASSERT_NE(control, nullptr);
  EXPECT_EQ((*control)["fields"]["freeze_count"], 0);
  const auto* help_anim = r.component("/App_control_and_GUI/menu/help", "Animator");
  ASSERT_NE(help_anim, nullptr);
  EXPECT_EQ((*help_anim)["fields"]["trigger_history"], nlohmann::json::array({"show_btn", "hide_btn"}));
  const auto* quit = r.component("/App_control_and_GUI/quit", "btn");
  EXPECT_EQ((*quit)["fields"]["btn_state"], false);
}

TEST(PlayerScenario, BadInputStopsBeforeTheFirstFrame) {
  const fs::path dir = fs::path(::testing::TempDir()) / "player_bad";
  fs::create_directories(dir);
  std::ofstream(dir / "broken.json") << "{\"objects\": [\n  {\"name\": }\n]}";
  std::ofstream(dir / "keys.json") << "[{\"frame\": 1, \"key\": \"hyperspace\"}]";
  const PlayerRun broken = run_player((dir / "broken.json").string() + " --headless --frames 3", "broken");
  EXPECT_NE(broken.status, 0);
  ASSERT_FALSE(broken.log.empty());
  EXPECT_NE(broken.log.back().find("malformed scene file at line 2, column"), std::string::npos) << broken.log.back();
  const PlayerRun keys = run_player(std::string(TOWN_TEST_DATA_DIR) + "/scenes/frame_flow.json --headless --frames 3 --input " +
                                  (dir / "keys.json").string(),
                              "keys");
  EXPECT_NE(keys.status, 0);
  ASSERT_FALSE(keys.log.empty());
  EXPECT_NE(keys.log.back().find("unknown key name \"hyperspace\""), std::string::npos);
}

}  // namespace
