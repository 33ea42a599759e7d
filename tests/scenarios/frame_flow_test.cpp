// The player run from outside: a scene file of menu buttons and message probes, an input script that
// presses the HUD buttons, and the log and state dump it leaves.
#include "tests/support/player_run.hpp"

#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;
using testing_support::PlayerRun;
using testing_support::run_player;

// Every frame lasts 0.02 s, so the 120 frames cover 2.4 s of game time however fast the machine
// is. Message lists are compared as whole vectors, so an extra, missing or reordered line fails as
// surely as a wrong value.
TEST(PlayerScenario, HudButtonsFreezeCountsAndMessagesFollowTheScript) {
  const std::string data = TOWN_TEST_DATA_DIR;
  const PlayerRun r = run_player(data + "/scenes/frame_flow.json --headless --frames 120 --frame-time 0.02 --input " +
                                     data + "/scripts/frame_flow_input.json",
                                 "frame_flow");
  ASSERT_EQ(r.status, 0);
  // Queued before the first frame, delivered on it in order, once each, never to the seagull.
  EXPECT_EQ(r.lines_with("\"greeting\""),
            (std::vector<std::string>{
                "probe \"/listener\": \"greeting\" \"first\"", "probe \"/listener/ear\": \"greeting\" \"first\"",
                "probe \"/listener\": \"greeting\" \"second\"", "probe \"/listener/ear\": \"greeting\" \"second\""}));
  // Menu open, help open, menu closed (closing help too), then the confirmation button twice.
  EXPECT_EQ(
      r.lines_with("set_player_stuck_mode"),
      (std::vector<std::string>{
          "probe \"/listener\": \"set_player_stuck_mode\" true", "probe \"/listener\": \"set_player_stuck_mode\" true",
          "probe \"/listener\": \"set_player_stuck_mode\" true", "probe \"/listener\": \"set_player_stuck_mode\" false",
          "probe \"/listener\": \"set_player_stuck_mode\" true",
          "probe \"/listener\": \"set_player_stuck_mode\" false"}));
  // The quotes are part of the searched text, so only the complete string matches. Two presses of
  // the confirmation button must yield one such line.
  EXPECT_EQ(r.lines_with("\"confirmed\"").size(), 1u);
  EXPECT_EQ(r.lines_with("show_fading_text"),
            (std::vector<std::string>{"probe \"/listener\": \"show_fading_text\" \"Montrer tous les déclencheurs\"",
                                      "probe \"/listener\": \"show_fading_text\" \"Cacher tous les déclencheurs\"",
                                      "probe \"/listener\": \"show_fading_text\" \"Montrer les déclencheurs visés\""}));
  const auto* control = r.component("/App_control_and_GUI", "App_control");
  ASSERT_NE(control, nullptr);
  // The six stuck-mode messages above fit a count running 1, 2, 1, 0, 1, 0: closing help leaves
  // the menu's hold, so that message is still true. A final count other than 0 means a freeze was
  // left unbalanced.
  EXPECT_EQ((*control)["fields"]["freeze_count"], 0);
  const auto* help_anim = r.component("/App_control_and_GUI/menu/help", "Animator");
  ASSERT_NE(help_anim, nullptr);
  // Help is closed through the menu, yet must receive its own hide trigger, and only once.
  EXPECT_EQ((*help_anim)["fields"]["trigger_history"], nlohmann::json::array({"show_btn", "hide_btn"}));
  const auto* quit = r.component("/App_control_and_GUI/quit", "btn");
  EXPECT_EQ((*quit)["fields"]["btn_state"], false);
}

// Two runs, each with a single fault: first the scene, then the input script beside a sound scene.
// Three frames are enough, as neither run should reach the first.
TEST(PlayerScenario, BadInputStopsBeforeTheFirstFrame) {
  const fs::path dir = fs::path(::testing::TempDir()) / "player_bad";
  fs::create_directories(dir);
  std::ofstream(dir / "broken.json") << "{\"objects\": [\n  {\"name\": }\n]}";
  std::ofstream(dir / "keys.json") << "[{\"frame\": 1, \"key\": \"hyperspace\"}]";
  const PlayerRun broken = run_player((dir / "broken.json").string() + " --headless --frames 3", "broken");
  EXPECT_NE(broken.status, 0);
  // Calling back() on an empty log is undefined, so the test must stop here if nothing was logged.
  ASSERT_FALSE(broken.log.empty());
  EXPECT_NE(broken.log.back().find("malformed scene file at line 2, column"), std::string::npos) << broken.log.back();
  const PlayerRun keys =
      run_player(std::string(TOWN_TEST_DATA_DIR) + "/scenes/frame_flow.json --headless --frames 3 --input " +
                     (dir / "keys.json").string(),
                 "keys");
  EXPECT_NE(keys.status, 0);
  ASSERT_FALSE(keys.log.empty());
  EXPECT_NE(keys.log.back().find("unknown key name \"hyperspace\""), std::string::npos);
}

// Outside input that is wrong in kind: the player stops before the first frame with one line and
// status 1 (2 for the command line), never with an abort.
struct BadRun {
  // Names the case's folder, its run and the test itself, so it must be unique and made only of
  // letters, digits or underscores.
  const char* name;
  const char* scene;   // written to bad.json ("/" makes bad.json a folder); empty: the test data's frame_flow scene
  const char* script;  // written to input.json when not empty
  const char* extra;   // more options
  // The decoded exit code, not the raw wait status. It also decides where the message is looked
  // for.
  int status;
  // Matched as a fragment, so text before or after it is allowed.
  const char* line;  // the last line of the log, or of stderr for the command line
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in BadRun's namespace.
// Without it a failing case is printed as raw bytes.
void PrintTo(const BadRun& c, std::ostream* os) { *os << c.name; }

class PlayerRefuses : public ::testing::TestWithParam<BadRun> {};

// Starts from a sound scene and replaces or adds only what the case gives, then checks how the
// player exited and what it said last.
TEST_P(PlayerRefuses, BadInputWithOneLine) {
  const BadRun& c = GetParam();
  // Must match the folder run_player uses for the run name "refuses_" plus the case name, since
  // stderr.txt is read back from it below.
  const fs::path dir = fs::path(::testing::TempDir()) / ("player_refuses_" + std::string(c.name));
  fs::create_directories(dir);
  std::string args = std::string(TOWN_TEST_DATA_DIR) + "/scenes/frame_flow.json";
  // Tested before the general case, because "/" is also a non-empty string and would otherwise be
  // written out as scene text.
  if (std::string(c.scene) == "/") {
    fs::create_directories(dir / "bad.json");
    args = (dir / "bad.json").string();
  } else if (*c.scene) {
    std::ofstream(dir / "bad.json") << c.scene;
    args = (dir / "bad.json").string();
  }
  if (*c.script) {
    std::ofstream(dir / "input.json") << c.script;
    args += " --input " + (dir / "input.json").string();
  }
  const PlayerRun r = run_player(args + " --headless --frames 3 " + c.extra, std::string("refuses_") + c.name);
  // The exit code has a meaning only after a normal exit. A player ended by a signal, as by an
  // abort, stops the test here.
  ASSERT_TRUE(WIFEXITED(r.status)) << "the player did not exit: " << r.status;
  EXPECT_EQ(WEXITSTATUS(r.status), c.status);
  std::ifstream err_in(fs::path(::testing::TempDir()) / ("player_refuses_" + std::string(c.name)) / "stderr.txt");
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::string err((std::istreambuf_iterator<char>(err_in)), std::istreambuf_iterator<char>());
  // The expected status picks the source: all of stderr for 2, otherwise the last log line. An
  // empty log becomes an empty string, which fails the search below.
  const std::string last = c.status == 2 ? err : (r.log.empty() ? std::string() : r.log.back());
  EXPECT_NE(last.find(c.line), std::string::npos) << last;
  EXPECT_EQ(last.find("json.exception"), std::string::npos) << last;
}

// 1e400 lies beyond the largest double, about 1.8e308. Frame 9223372036854775807 is the largest
// signed 64-bit value, so a hold of 9 frames from there cannot be represented. Infinity passes a
// plain "greater than zero" test, and NaN makes every ordered comparison false, so both need their
// own cases.
const BadRun bad_runs[] = {
    {"NumberPastDouble", R"({"objects": [{"name": "a", "scale": [1e400, 1, 1]}]})", "", "", 1,
     "bad.json: malformed scene file: number overflow parsing '1e400'"},
    {"SceneIsAFolder", "/", "", "", 1, "cannot read the scene file: is a folder, not a file"},
    {"DownNotABool", "", R"([{"frame": 1, "key": "w", "down": "yes"}])", "", 1,
     "input script event 0: \"down\" is true or false"},
    {"HoldOverflows", "", R"([{"frame": 9223372036854775807, "key": "w", "frames": 9}])", "", 1,
     "input script event 0: the hold ends past the last frame number"},
    {"FrameTimeNan", "", "", "--frame-time nan", 2, "--frame-time needs a positive number of seconds"},
    {"FrameTimeInfinite", "", "", "--frame-time inf", 2, "--frame-time needs a positive number of seconds"},
};
INSTANTIATE_TEST_SUITE_P(Inputs, PlayerRefuses, ::testing::ValuesIn(bad_runs),
                         [](const auto& info) { return std::string(info.param.name); });

// The argument's key gives its type, and the probe prints numbers without quotes: {"int": 3}
// arrives as 3, {"float": 2} as 2. Both senders sit on one object, and their messages must arrive
// in component order.
TEST(PlayerScenario, TypedArgumentsAndNamedEnumerationsReachTheComponents) {
  const fs::path dir = fs::path(::testing::TempDir()) / "player_typed";
  fs::create_directories(dir);
  std::ofstream(dir / "typed.json") << R"({"objects": [
    {"name": "listener", "components": [{"type": "MessageProbe", "messages": ["count", "weight"]}]},
    {"name": "sender", "components": [
      {"type": "MessageSender", "message": "count", "argument": {"int": 3}, "how": "object", "target": "/listener"},
      {"type": "MessageSender", "message": "weight", "argument": {"float": 2}, "how": "object",
       "target": "/listener"},
      {"type": "HudText", "text": "t", "alignment": "lower_center"}]}]})";
  const PlayerRun r = run_player((dir / "typed.json").string() + " --headless --frames 2", "typed");
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.lines_with("probe"),
            (std::vector<std::string>{"probe \"/listener\": \"count\" 3", "probe \"/listener\": \"weight\" 2"}));
  const auto* text = r.component("/sender", "HudText");
  ASSERT_NE(text, nullptr);
  // The scene gives the alignment by name, while the dump holds its number.
  EXPECT_EQ((*text)["fields"]["alignment"], 3);
}

}  // namespace
