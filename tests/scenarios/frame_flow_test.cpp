// The player run from outside: a scene file written from the format's documentation, an input script
// that presses HUD buttons, and the log and state dump it leaves.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct PlayerRun {
  int status = -1;
  std::vector<std::string> log;
  nlohmann::json dump;
};

PlayerRun run_player(const std::string& args, const std::string& tag) {
  const fs::path dir = fs::path(::testing::TempDir()) / ("player_" + tag);
  fs::create_directories(dir);
  const fs::path log = dir / "log.txt", dump = dir / "dump.json";
  const std::string cmd = std::string(TOWN_PLAYER) + " " + args + " --log " + log.string() + " --dump " +
                          dump.string() + " > " + (dir / "stderr.txt").string() + " 2>&1";
  PlayerRun r;
  r.status = std::system(cmd.c_str());
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);) r.log.push_back(line);
  std::ifstream d(dump);
  if (d) r.dump = nlohmann::json::parse(d, nullptr, false);
  return r;
}

std::vector<std::string> lines_with(const PlayerRun& r, const std::string& fragment) {
  std::vector<std::string> out;
  for (const std::string& l : r.log) {
    if (l.find(fragment) != std::string::npos) out.push_back(l.substr(0, l.find(" at time")));
  }
  return out;
}

const nlohmann::json* component(const PlayerRun& r, const std::string& path, const std::string& type) {
  for (const auto& o : r.dump["objects"]) {
    if (o["path"] != path) continue;
    for (const auto& c : o["components"]) {
      if (c["type"] == type) return &c;
    }
  }
  return nullptr;
}

TEST(PlayerScenario, HudButtonsFreezeCountsAndMessagesFollowTheScript) {
  const std::string data = TOWN_TEST_DATA_DIR;
  const PlayerRun r = run_player(data + "/scenes/frame_flow.json --headless --frames 120 --frame-time 0.02 --input " + data +
                               "/scripts/frame_flow_input.json",
                           "frame_flow");
  ASSERT_EQ(r.status, 0);
  // Queued before the first frame, delivered on it in order, once each, never to the seagull.
  EXPECT_EQ(lines_with(r, "\"greeting\""),
            (std::vector<std::string>{"probe \"/listener\": \"greeting\" \"first\"",
                                      "probe \"/listener/ear\": \"greeting\" \"first\"",
                                      "probe \"/listener\": \"greeting\" \"second\"",
                                      "probe \"/listener/ear\": \"greeting\" \"second\""}));
  // Menu open, help open, menu closed (closing help too), then the confirmation button twice.
  EXPECT_EQ(lines_with(r, "set_player_stuck_mode"),
            (std::vector<std::string>{"probe \"/listener\": \"set_player_stuck_mode\" true",
                                      "probe \"/listener\": \"set_player_stuck_mode\" true",
                                      "probe \"/listener\": \"set_player_stuck_mode\" true",
                                      "probe \"/listener\": \"set_player_stuck_mode\" false",
                                      "probe \"/listener\": \"set_player_stuck_mode\" true",
                                      "probe \"/listener\": \"set_player_stuck_mode\" false"}));
  EXPECT_EQ(lines_with(r, "\"confirmed\"").size(), 1u);
  EXPECT_EQ(lines_with(r, "show_fading_text"),
            (std::vector<std::string>{"probe \"/listener\": \"show_fading_text\" \"Montrer tous les déclencheurs\"",
                                      "probe \"/listener\": \"show_fading_text\" \"Cacher tous les déclencheurs\"",
                                      "probe \"/listener\": \"show_fading_text\" \"Montrer les déclencheurs visés\""}));
  const auto* control = component(r, "/App_control_and_GUI", "App_control");
  ASSERT_NE(control, nullptr);
  EXPECT_EQ((*control)["fields"]["freeze_count"], 0);
  const auto* help_anim = component(r, "/App_control_and_GUI/menu/help", "Animator");
  ASSERT_NE(help_anim, nullptr);
  EXPECT_EQ((*help_anim)["fields"]["trigger_history"], nlohmann::json::array({"show_btn", "hide_btn"}));
  const auto* quit = component(r, "/App_control_and_GUI/quit", "btn");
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
