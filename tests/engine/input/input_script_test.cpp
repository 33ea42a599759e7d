/*
 * Loads input scripts written as JSON and checks what the input reports on later frames, or the
 * reason given when a script is refused. A script is a list of events, or an object holding that
 * list under "events", and an event is placed by frame number or by time. Loading only queues the
 * events; they take effect as the world's frames advance. A load that fails returns its message,
 * and afterwards remaining() must be 0, so no half of a bad script is left to play.
 */
#include "tests/support/world_fixture.hpp"

#include <filesystem>

using namespace testing_support;
using engine::Key;

namespace {

class InputScript : public WorldTest {};

TEST_F(InputScript, KeysGoDownHoldAndComeUpOnTheirFrames) {
  // Held for 3 frames from frame 2, w is down on frames 2, 3 and 4 and comes up on 5. The p event
  // has no "frames", so that key stays down.
  script(R"({"events": [{"frame": 2, "key": "w", "frames": 3}, {"time": 0.1, "key": "p"}]})");
  std::vector<std::string> seen;
  for (int f = 1; f <= 6; ++f) {
    world->frame(0.02f);
    // One string per frame: D for the press edge, H for held, U for the release edge. The first
    // frame of a press shows both D and H.
    seen.push_back(std::string(input->key_down(Key::w) ? "D" : "") + (input->key(Key::w) ? "H" : "") +
                   (input->key_up(Key::w) ? "U" : ""));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"", "DH", "H", "H", "U", ""}));
  // Six frames of 0.02 s reach 0.12 s, past the event's time of 0.1 s.
  EXPECT_TRUE(input->key("p"));
  EXPECT_FLOAT_EQ(input->axis("Vertical"), 0.0f);
}

TEST_F(InputScript, AxesMouseAndTouchesFollowTheScript) {
  script(R"([{"frame": 1, "key": "d"}, {"frame": 1, "key": "left"}, {"frame": 1, "mouse_motion": [10, -5]},
             {"frame": 1, "touch": {"id": 3, "phase": "began", "position": [100, 50]}},
             {"frame": 2, "touch": {"id": 3, "phase": "moved", "position": [110, 50]}}])");
  world->frame(0.02f);
  EXPECT_FLOAT_EQ(input->axis("Horizontal"), 0.0f);  // left and right cancel
  EXPECT_FLOAT_EQ(input->axis("Mouse X"), 10.0f * input->mouse_sensitivity);
  ASSERT_EQ(input->touches().size(), 1u);
  EXPECT_EQ(input->touches()[0].phase, engine::TouchPhase::began);
  world->frame(0.02f);
  // Motion counts for the one frame it arrived in, while the touch lives on and reports its change
  // of place, 110 - 100 = 10.
  EXPECT_FLOAT_EQ(input->axis("Mouse X"), 0.0f);
  ASSERT_EQ(input->touches().size(), 1u);
  EXPECT_EQ(input->touches()[0].phase, engine::TouchPhase::moved);
  EXPECT_EQ(input->touches()[0].delta_position, engine::Vec2(10, 0));
}

TEST_F(InputScript, BadScriptsAreRefusedWithAReason) {
  const std::pair<const char*, const char*> cases[] = {
      {"[{\"frame\": 1, \"key\": \"wq\"}]", "unknown key name \"wq\""},
      {"[{\"key\": \"w\"}]", "needs \"frame\" or \"time\""},
      {"{\"events\": 3}", "is a list of events"},
      {"[{\"frame\": 1, \"jump\": true}]", "needs one of"},
      {"[{\"frame\": 1", "malformed input script"},
  };
  for (auto [text, reason] : cases) {
    auto err = input->load_text(text);
    // Stops here when a script was accepted, since the next line reads the message out of the
    // optional.
    ASSERT_TRUE(err.has_value()) << text;
    EXPECT_NE(err->find(reason), std::string::npos) << *err;
  }
  EXPECT_EQ(input->remaining(), 0u);
}

}  // namespace

namespace {

// The error is a fragment that the message must contain, not the whole message.
struct ScriptCase {
  const char* name;
  const char* script;
  const char* error;
};
void PrintTo(const ScriptCase& c, std::ostream* os) { *os << c.name; }

// WorldTest is already a gtest fixture, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class InputScriptRefused : public WorldTest, public ::testing::WithParamInterface<ScriptCase> {};

// Every event of the wrong shape names its number; the script adds nothing.
TEST_P(InputScriptRefused, NamingTheEvent) {
  const ScriptCase& c = GetParam();
  const auto err = input->load_text(c.script);
  ASSERT_TRUE(err.has_value());
  EXPECT_NE(err->find(c.error), std::string::npos) << *err;
  // The JSON library's own exception tag must not leak into the message a script's writer reads.
  EXPECT_EQ(err->find("json.exception"), std::string::npos) << *err;
  EXPECT_EQ(input->remaining(), 0u);
}

// Events are numbered from 0, so a fault in the second one is reported as event 1. The large
// numbers sit just past a type's range: 4294967296 is 2^32 and would turn into 0 if cut to 32
// bits, 9223372036854775808 is one more than a signed 64-bit integer holds, and 1e39 exceeds a
// float. 1e400 exceeds even a double, so parsing itself fails and the message names no event.
const ScriptCase script_cases[] = {
    {"DownNotABool", R"([{"frame": 1, "key": "w"}, {"frame": 2, "key": "w", "down": "yes"}])",
     "event 1: \"down\" is true or false"},
    {"TouchIdAString", R"([{"frame": 1, "touch": {"id": "one", "position": [0, 0]}}])",
     "event 0: touch \"id\" is an integer"},
    {"TouchIdTooLarge", R"([{"frame": 1, "touch": {"id": 4294967296, "position": [0, 0]}}])",
     "event 0: touch \"id\" is out of range"},
    {"TouchPhaseANumber", R"([{"frame": 1, "touch": {"phase": 1, "position": [0, 0]}}])",
     "event 0: \"phase\" is a phase name"},
    {"FrameZero", R"([{"frame": 0, "key": "w"}])", "event 0: \"frame\" is a frame number from 1"},
    {"FrameNegative", R"([{"frame": -3, "key": "w"}])", "event 0: \"frame\" is a frame number from 1"},
    {"FramePastInt64", R"([{"frame": 9223372036854775808, "key": "w"}])",
     "event 0: \"frame\" is a frame number from 1"},
    {"HoldNegative", R"([{"frame": 5, "key": "w", "frames": -2}])", "event 0: \"frames\" is a whole number of frames"},
    {"HoldPastTheLastFrame", R"([{"frame": 9223372036854775807, "key": "w", "frames": 1}])",
     "event 0: the hold ends past the last frame number"},
    {"ButtonTooLarge", R"([{"frame": 1, "mouse_button": 4294967296}])", "event 0: \"mouse_button\" is 0, 1 or 2"},
    {"TimePastFloat", R"([{"time": 1e39, "key": "w"}])", "event 0: \"time\" is a finite number"},
    {"MotionPastFloat", R"([{"frame": 1, "mouse_motion": [1, -1e39]}])",
     "event 0: \"mouse_motion\" is a list of two finite numbers"},
    {"PlaceUnknown", R"([{"frame": 1, "key": "z", "at": "semicolon"}])",
     "event 0: unknown key name \"semicolon\" at \"at\""},
    {"PlaceANumber", R"([{"frame": 1, "key": "z", "at": 22}])", "event 0: \"at\" is the key name of a place"},
    {"NumberPastDouble", R"([{"time": 1e400, "key": "w"}])", "malformed input script: number overflow parsing '1e400'"},
};
INSTANTIATE_TEST_SUITE_P(Events, InputScriptRefused, ::testing::ValuesIn(script_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InputScript, TheLastFrameNumberAndAFolderAreHandled) {
  script(R"([{"frame": 9223372036854775807, "key": "w"}, {"frame": 1, "key": "a", "frames": 0}])");
  // Three entries wait: the press of w, which has no release, and the press and release of a. A
  // hold of 0 frames is valid and still has its release.
  EXPECT_EQ(input->remaining(), 3u);
  // The folder carries a .json name, so the refusal has to come from what it is, not from its
  // extension.
  const auto dir = std::filesystem::path(::testing::TempDir()) / "script_folder.json";
  std::filesystem::create_directories(dir);
  const auto err = input->load_file(dir);
  ASSERT_TRUE(err.has_value());
  EXPECT_NE(err->find("is a folder, not a file"), std::string::npos) << *err;
}

}  // namespace
