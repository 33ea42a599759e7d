// Edges between frames: whatever happened since the last frame is seen in the next one, however short.
#include "engine/input/input.hpp"

#include "engine/scene/world.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace {

using engine::Input;
using engine::Key;

// The three answers for one key or button, compared as a whole so that a failure prints them
// together.
struct Seen {
  bool held, down, up;
  bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& o, const Seen& s) {
  return o << "held " << s.held << ", down " << s.down << ", up " << s.up;
}

// One history: the state settled by a first frame, the changes fed after it, and what the second
// frame must report.
struct EdgeCase {
  const char* name;
  bool held_before;
  std::vector<bool> fed;  // states fed between the two frames, in order
  Seen key_seen;
};

std::ostream& operator<<(std::ostream& o, const EdgeCase& c) { return o << c.name; }

class InputEdges : public ::testing::TestWithParam<EdgeCase> {
 protected:
  void frame() { input.begin_frame(world); }
  engine::World world;
  Input input;
};

TEST_P(InputEdges, KeysAndMouseButtonsSeeEveryEdgeOfTheFrame) {
  const EdgeCase& c = GetParam();
  // Feeding "up" to a key that was never down makes no edge, so cases with and without held_before
  // share this path. The frame below uses up the edge of this first press.
  input.feed_key(Key::e, c.held_before);
  input.feed_mouse_button(0, c.held_before);
  frame();
  for (bool s : c.fed) {
    input.feed_key(Key::e, s);
    input.feed_mouse_button(0, s);
  }
  frame();
  EXPECT_EQ((Seen{input.key(Key::e), input.key_down(Key::e), input.key_up(Key::e)}), c.key_seen);
  EXPECT_EQ((Seen{input.mouse_button(0), input.mouse_button_down(0), input.mouse_button_up(0)}), c.key_seen);
  // Nothing else is fed, so any_key has to agree with the held state, including for a tap that is
  // already over.
  EXPECT_EQ(input.any_key(), c.key_seen.held);
  frame();  // edges last one frame
  EXPECT_FALSE(input.key_down(Key::e) || input.key_up(Key::e) || input.mouse_button_down(0) ||
               input.mouse_button_up(0));
}

// Held means down at the end or pressed at some time since the last frame. A tap therefore reports
// held, down and up together, though the key is up again, while feeding the same state twice gives
// a single edge.
INSTANTIATE_TEST_SUITE_P(
    Frames, InputEdges,
    ::testing::Values(EdgeCase{"press", false, {true}, {true, true, false}},
                      EdgeCase{"release", true, {false}, {false, false, true}},
                      EdgeCase{"tap_within_the_frame", false, {true, false}, {true, true, true}},
                      EdgeCase{"release_and_press_again", true, {false, true}, {true, true, true}},
                      EdgeCase{"repeated_press_is_one_edge", false, {true, true}, {true, true, false}},
                      EdgeCase{"still_held", true, {}, {true, false, false}},
                      EdgeCase{"release_of_a_key_never_pressed", false, {false}, {false, false, false}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InputSensitivity, MouseAxesScaleTheFedMotion) {
  engine::World world;
  Input input;
  input.feed_mouse_motion({300, -20});
  input.begin_frame(world);
  EXPECT_FLOAT_EQ(input.axis("Mouse X"), 30.0f);
  // No frame runs after this change: the axis applies the sensitivity when it is read. The 300 fed
  // gave 30 at the default of 0.1 and now gives 4.5, a factor of 0.015.
  input.mouse_sensitivity = engine::desktop_mouse_sensitivity;
  EXPECT_FLOAT_EQ(input.axis("Mouse X"), 4.5f);  // 45 degrees with a look gain of 10
  EXPECT_FLOAT_EQ(input.axis("Mouse Y"), -0.3f);
}

}  // namespace
