#include "tests/support/world_fixture.hpp"

using namespace testing_support;
using engine::Key;

namespace {

class InputScript : public WorldTest {};

TEST_F(InputScript, KeysGoDownHoldAndComeUpOnTheirFrames) {
  script(R"({"events": [{"frame": 2, "key": "w", "frames": 3}, {"time": 0.1, "key": "p"}]})");
  std::vector<std::string> seen;
  for (int f = 1; f <= 6; ++f) {
    world->frame(0.02f);
    seen.push_back(std::string(input->key_down(Key::w) ? "D" : "") + (input->key(Key::w) ? "H" : "") +
                   (input->key_up(Key::w) ? "U" : ""));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"", "DH", "H", "H", "U", ""}));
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
    ASSERT_TRUE(err.has_value()) << text;
    EXPECT_NE(err->find(reason), std::string::npos) << *err;
  }
  EXPECT_EQ(input->remaining(), 0u);
}

}  // namespace
