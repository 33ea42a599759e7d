/*
 * Presses HUD buttons with scripted or fed input, or by path, and reads the outcome from the
 * world's log. In the pointer scene a button event goes to a MessageSender, which passes a named
 * message to /ear, and the probe there leaves the log line that the tests look for. The placement
 * tests run no frames: they give a rectangle and a screen size to on_screen, or a point to
 * over_hud. Rectangles count y from the top of a 1280 x 720 reference, input points from the
 * bottom of the screen.
 */
#include "tests/support/world_fixture.hpp"

#include "engine/core/screen.hpp"

#include <ostream>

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

// The touch leaves the button before it ends, yet the button still hears the click and the
// release, because the pointer belongs to the button it went down on. The later mouse press at
// (500, 500) hits nothing and must add no message.
TEST_F(HudInput, PointersPressAndReleaseTheButtonTheyWentDownOn) {
  load(scene);
  script(R"([{"frame": 2, "touch": {"id": 4, "phase": "began", "position": [50, 50]}},
             {"frame": 3, "touch": {"id": 4, "phase": "moved", "position": [400, 300]}},
             {"frame": 4, "touch": {"id": 4, "phase": "ended", "position": [400, 300]}},
             {"frame": 5, "mouse_position": [500, 500]}, {"frame": 5, "mouse_button": 0, "frames": 1}])");
  // The mouse button goes down on frame 5 for one frame, so its release falls on frame 6.
  frames(6);
  std::vector<std::string> heard;
  for (const std::string& l : world->log.captured()) {
    // Keeps the text between ": " and " none". In a line shaped like: probe x: "up" none, the
    // marks are at 7 and 13, so 13 - 7 - 2 = 4 characters from position 9 give "up" with its
    // quotes.
    if (l.rfind("probe", 0) == 0) heard.push_back(l.substr(l.find(": ") + 2, l.find(" none") - l.find(": ") - 2));
  }
  EXPECT_EQ(heard, (std::vector<std::string>{"\"down\"", "\"clicked\"", "\"up\""}));
  auto& hud = *world->find_service<engine::Hud>();
  // On a 720-high screen, 50 from the bottom is 670 from the top, inside the rectangle's 620 to
  // 720.
  EXPECT_TRUE(hud.over_hud(*world, {50, 50}));
  EXPECT_FALSE(hud.over_hud(*world, {500, 500}));
}

// The argument of set_active has to be a JSON boolean; the number 1 is refused with a log line and
// not taken as true.
TEST_F(HudInput, ActionsShowAndHideObjects) {
  load(R"({"objects": [{"name": "show", "components": [{"type": "HudButton",
              "on_click": [{"target": "/tour", "operation": "set_active", "argument": true}]}]},
           {"name": "bad", "components": [{"type": "HudButton",
              "on_click": [{"target": "/tour", "operation": "set_active", "argument": 1}]}]},
           {"name": "tour", "active": false}]})");
  auto& hud = *world->find_service<engine::Hud>();
  EXPECT_TRUE(hud.press(*world, "/show"));
  EXPECT_TRUE(at("/tour").active_self());
  // /tour is already active by now, so its state could not show the refusal; the log line does.
  hud.press(*world, "/bad");
  EXPECT_TRUE(world->log.contains("operation \"set_active\" on \"/tour\" needs true or false"));
}

}  // namespace

namespace {

// A quick click at a low frame rate: the press and the release both arrive before the next frame.
TEST_F(HudInput, APressAndReleaseWithinOneFrameClickTheButton) {
  load(scene);
  frames(1);
  input->feed_mouse_position({50, 50});
  input->feed_mouse_button(0, true);
  // By the next frame the button is up again, so a HUD that looked at the final state alone would
  // miss this click.
  input->feed_mouse_button(0, false);
  frames(1);
  EXPECT_TRUE(world->log.contains("\"clicked\""));
  EXPECT_TRUE(world->log.contains("\"up\""));
}

TEST_F(HudInput, AHeldPointerClicksNoButton) {
  load(scene);
  // The position and the press are those that would hit the button; the capture flag is what keeps
  // the click away.
  input->pointer_captured = true;
  input->feed_mouse_position({50, 50});
  input->feed_mouse_button(0, true);
  frames(1);
  EXPECT_FALSE(world->log.contains("\"clicked\""));
}

// One anchor on one screen size, with the x, y, width and height expected in that screen's pixels.
// The name also becomes the test's name, so it must be unique and hold just letters, digits and
// underscores.
struct AnchorCase {
  const char* name;
  engine::HudAnchor anchor;
  engine::Vec2 screen;
  engine::ScreenRect want;
};

std::ostream& operator<<(std::ostream& o, const AnchorCase& c) { return o << c.name; }

class HudAnchors : public ::testing::TestWithParam<AnchorCase> {};

// A 100 x 40 rectangle 12 pixels in from the top-right corner of the 1280 x 720 reference, and one in the
// middle: they keep their corner or centre and scale with the height.
TEST_P(HudAnchors, KeepTheirPlaceAndScaleWithTheHeight) {
  const AnchorCase& c = GetParam();
  // The centred rectangle has its middle at (590 + 50, 340 + 20) = (640, 360), the centre of the
  // reference.
  const engine::ScreenRect reference = c.anchor == engine::HudAnchor::middle_center
                                           ? engine::ScreenRect(590, 340, 100, 40)
                                           : engine::ScreenRect(1168, 12, 100, 40);
  const engine::ScreenRect got = engine::on_screen(reference, c.anchor, c.screen);
  // The wanted values are rounded to three decimals, hence the tolerance.
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], c.want[i], 1e-3f) << i;
}

// The scale is the height over 720. At 800 x 600 it is 0.8333, and the right-hand rectangle starts
// 112 reference pixels from the right edge, so x is 800 - 112 * 0.8333 = 706.667. Anchored left,
// the same rectangle lands at 1168 * 0.8333 = 973.333, past the screen's edge.
INSTANTIATE_TEST_SUITE_P(
    Screens, HudAnchors,
    ::testing::Values(
        AnchorCase{"upper_right_at_reference", engine::HudAnchor::upper_right, {1280, 720}, {1168, 12, 100, 40}},
        AnchorCase{
            "upper_right_at_800x600", engine::HudAnchor::upper_right, {800, 600}, {706.667f, 10, 83.333f, 33.333f}},
        AnchorCase{"upper_right_at_1920x1080", engine::HudAnchor::upper_right, {1920, 1080}, {1752, 18, 150, 60}},
        AnchorCase{"upper_left_keeps_the_pixels_at_800x600",
                   engine::HudAnchor::upper_left,
                   {800, 600},
                   {973.333f, 10, 83.333f, 33.333f}},
        // Everything scales with the height, so rows place alike; the columns differ.
        AnchorCase{"lower_right_at_1920x1080", engine::HudAnchor::lower_right, {1920, 1080}, {1752, 18, 150, 60}},
        AnchorCase{"middle_center_at_800x600",
                   engine::HudAnchor::middle_center,
                   {800, 600},
                   {358.333f, 283.333f, 83.333f, 33.333f}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HudInput, ClicksFindAnAnchoredButtonWhereItIsDrawn) {
  load(R"({"objects": [{"name": "b", "components": [{"type": "HudButton", "anchor": "upper_right",
              "rect": [1100, 12, 168, 40]}]}]})");
  world->singleton<engine::Screen>() = engine::Screen{800, 600, 96.0f};
  auto& hud = *world->find_service<engine::Hud>();
  // Drawn from x 650 to 790 and y 10 to 43 from the top; input points count from the bottom.
  EXPECT_TRUE(hud.over_hud(*world, {780, 580}));
  // This x is about 921.6, five pixels into where the button would start if it were scaled from
  // the left edge instead of the right.
  EXPECT_FALSE(hud.over_hud(*world, {1100 * 0.8333f + 5, 580}));
}

}  // namespace
