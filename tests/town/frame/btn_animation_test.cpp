/*
 * Clicks a toggle button twice and samples its panel's scale, checking that the button's triggers
 * reach the animator and play the growing and then the shrinking clip. Both clips last 0.2 s, and
 * a frame is 0.02 s.
 */
#include "engine/anim/animator.hpp"
#include "tests/support/world_fixture.hpp"
#include "town/frame/btn.hpp"

using namespace testing_support;

namespace {

// A toggle button whose panel grows in on "show_btn" and shrinks away on "hide_btn".
class BtnAnimation : public WorldTest {
 protected:
  void SetUp() override {
    load(R"({"objects": [{"name": "menu", "components": [{"type": "btn", "delay": 0}, {"type": "Animator", "states": [
        {"name": "shown", "entered_by": "show_btn", "show": ["/menu/panel"],
         "clip": {"name": "panel_in", "length": 0.2, "curves": [{"path": "panel", "scale": [[0, 0, 0, 0], [0.2, 1, 1, 1]]}]}},
        {"name": "hidden", "entered_by": "hide_btn",
         "clip": {"name": "panel_out", "length": 0.2, "curves": [{"path": "panel", "scale": [[0, 1, 1, 1], [0.2, 0, 0, 0]]}]}}]}],
      "children": [{"name": "panel", "active": false, "scale": [0, 0, 0]}]}]})");
    frames(1);
  }
  float panel_scale() { return at("/menu/panel").local_scale().x; }
};

TEST_F(BtnAnimation, ClicksPlayThePanelsShowAndHideClips) {
  auto& b = comp<town::btn>("/menu");
  b.BTN_clicked();
  // The state activates the panel within the click itself, before any frame has moved its scale.
  EXPECT_TRUE(at("/menu/panel").active_self());
  // Five frames are 0.1 s, half the clip, so linear interpolation gives a scale of 0.5.
  frames(5);
  EXPECT_NEAR(panel_scale(), 0.5f, 1e-3f);
  // Fifteen frames in all are 0.3 s, past the clip's end, so the scale must hold the last key and
  // not loop back.
  frames(10);
  EXPECT_NEAR(panel_scale(), 1.0f, 1e-4f);
  b.BTN_clicked();
  frames(5);
  EXPECT_NEAR(panel_scale(), 0.5f, 1e-3f);
  frames(10);
  EXPECT_NEAR(panel_scale(), 0.0f, 1e-4f);
  EXPECT_EQ(comp<engine::Animator>("/menu").current_state, "hidden");
  EXPECT_EQ(comp<engine::Animator>("/menu").clip_names(), (std::vector<std::string>{"panel_in", "panel_out"}));
}

}  // namespace
