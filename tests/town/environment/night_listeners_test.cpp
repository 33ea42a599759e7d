/*
 * Follows the message sent when the ambient light crosses the night threshold, from the watcher
 * that sends it to the objects that react, and checks a billboard that keeps a fixed distance from
 * the viewer. Two small probe components record what reaches them, one with handlers that take no
 * body and one whose handler needs it. The tests set the ambient light by hand, run frames so that
 * the watcher sees it, and then read the probes, the log or the animated object.
 */
#include "town/environment/night_listeners.hpp"
#include "engine/anim/animation.hpp"
#include "engine/render/render_model.hpp"
#include "environment_world.hpp"

#include <cmath>
#include <vector>

namespace town_test {
namespace {

using town::infinite_billboard;
using town::night_and_day_anims_trigger;
using town::night_brightness;
using town::nightNday_setter;

// Hears "say_we_are_at_night" and the trigger reactions run by name, with or without a body.
class night_probe : public engine::Component {
 public:
  // Messages find their handlers by these strings, so they must match the names that are sent, and
  // a method not listed here is not reached by name.
  static void describe(engine::TypeBuilder<night_probe>& t) {
    t.handler<&night_probe::say_we_are_at_night>("say_we_are_at_night")
        .handler<&night_probe::on_body_entered>("on_body_entered")
        .handler<&night_probe::on_body_left>("on_body_left");
  }
  // The argument is true for day and false for night, the reverse of what the method's name
  // suggests. Messages are stored in order, so a repeated or missing one shows.
  void say_we_are_at_night(bool day) { heard.push_back(day); }
  void on_body_entered() { ++entered; }
  void on_body_left() { ++left; }
  std::vector<bool> heard;
  int entered = 0, left = 0;
};

// A reaction that wants the body: night and day have none to give it.
class body_probe : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<body_probe>& t) {
    t.handler<&body_probe::on_body_entered>("on_body_entered");
  }
  void on_body_entered(engine::ObjectRef) { ++entered; }
  int entered = 0;
};

// A grey whose brightness, computed as the watcher computes it, is exactly `target`.
engine::Vec4 grey_of_brightness(float target) {
  // The three weights add up to 1 on paper, but float rounding can leave the result a step beside
  // the target. The loop moves g to the neighbouring float in the needed direction until the
  // result is equal. The sum must be written in the same order as in the watcher, or the rounding
  // could differ and a test at the exact threshold would be meaningless.
  float g = target;
  for (int i = 0; i < 64; ++i) {
    const float y = 0.299f * g + 0.587f * g + 0.114f * g;
    if (y == target) return {g, g, g, 1.0f};
    g = std::nextafter(g, y < target ? 1.0f : 0.0f);
  }
  // Marks the test as failed but does not leave the function, so a grey is still returned.
  ADD_FAILURE() << "no grey of brightness " << target;
  return {g, g, g, 1.0f};
}

class NightListeners : public EnvironmentTest {
 protected:
  NightListeners() {
    // The probes must be known by name before a scene that mentions them is loaded, so they are
    // registered in the constructor.
    engine::register_type<night_probe>("night_probe");
    engine::register_type<body_probe>("body_probe");
  }
  // Nothing in these scenes computes a sky, so the value stays until a test sets another.
  void ambient(engine::Vec4 a) { world->singleton<engine::RenderSettings>().ambient_light = a; }
  void ambient(float grey) { ambient({grey, grey, grey, 1.0f}); }
};

TEST_F(NightListeners, OneMessagePerCrossingAndExactlyTheThresholdIsDay) {
  load(R"({"objects": [
    {"name": "watcher", "components": [{"type": "nightNday_setter", "objects_to_call": ["/a", "/b"]}]},
    {"name": "a", "components": [{"type": "night_probe"}], "children": [{"name": "child", "components": [{"type": "night_probe"}]}]},
    {"name": "b", "components": [{"type": "night_probe"}]}]})");
  const engine::Vec4 threshold = grey_of_brightness(night_brightness);
  // The closest float below the threshold, so the two greys differ by the smallest step that can
  // turn day into night.
  const engine::Vec4 just_below = grey_of_brightness(std::nextafter(night_brightness, 0.0f));
  struct Step {
    engine::Vec4 ambient;
    int frames;
  };
  // The watcher starts out assuming day, so 0.8 and the threshold itself send nothing. Just below
  // sends false, the threshold sends true, 0.05 sends false, 0.1 is still night and sends nothing,
  // and 1 sends true. Steps of several frames show that a state is not announced again while it
  // lasts.
  const Step steps[] = {
      {{0.8f, 0.8f, 0.8f, 1}, 3}, {threshold, 2},   {just_below, 3}, {threshold, 1}, {{0.05f, 0.05f, 0.05f, 1}, 2},
      {{0.1f, 0.1f, 0.1f, 1}, 2}, {{1, 1, 1, 1}, 1}};
  for (const Step& s : steps) {
    ambient(s.ambient);
    frames(s.frames);
  }
  const std::vector<bool> expected{false, true, false, true};
  EXPECT_EQ(comp<night_probe>("/a").heard, expected);
  EXPECT_EQ(comp<night_probe>("/b").heard, expected);
  EXPECT_TRUE(comp<night_probe>("/a/child").heard.empty());  // to the listed objects only
  EXPECT_TRUE(comp<nightNday_setter>("/watcher").daytime);
}

// The dark is set before loading, so the first frame already differs from the assumed day. The
// object without a receiver comes first in the list, which shows that it does not keep the message
// from the next one.
TEST_F(NightListeners, AScenesThatStartsDarkAnnouncesNightAtOnceAndAMissingReceiverIsLogged) {
  ambient(0.0f);
  load(R"({"objects": [
    {"name": "watcher", "components": [{"type": "nightNday_setter", "objects_to_call": ["/deaf", "/a"]}]},
    {"name": "deaf"},
    {"name": "a", "components": [{"type": "night_probe"}]}]})");
  frames(1);
  EXPECT_EQ(comp<night_probe>("/a").heard, std::vector<bool>{false});
  EXPECT_EQ(world->log.count("\"say_we_are_at_night\" has no receiver on \"/deaf\""), 1u);
}

// Reactions sit on the listed object and on its children, with one inactive child and one without
// components, so the walk meets each kind. The clip does not play by itself and turns the leaf by
// 90 degrees in one second, so a turned leaf proves that the trigger started it.
constexpr const char* shutter_scene = R"({"objects": [
  {"name": "watcher", "components": [{"type": "nightNday_setter", "objects_to_call": ["/street"]}]},
  {"name": "street", "components": [{"type": "night_and_day_anims_trigger", "GOs_to_call": ["/reactions"]}]},
  {"name": "reactions", "components": [{"type": "body_probe"}], "children": [
    {"name": "shutter_trigger", "components": [{"type": "trigger_in_out", "animated_gos": ["/shutter"]}]},
    {"name": "probe", "components": [{"type": "night_probe"}]},
    {"name": "asleep", "active": false, "components": [{"type": "night_probe"}]},
    {"name": "plain"}]},
  {"name": "shutter", "components": [{"type": "Animation", "play_automatically": false, "clip": {"name": "close", "length": 1,
   "curves": [{"path": "leaf", "rotation": [[0, 0, 0, 0], [1, 0, 90, 0]]}]}}], "children": [{"name": "leaf"}]}]})";

TEST_F(NightListeners, DuskAndDawnRunTheReactionsOfTheListedObjectsAndTheirDescendants) {
  ambient(0.9f);
  load(shutter_scene);
  frames(2);
  // The size of the leaf's turn in degrees, whatever its axis: near 0 is open and near 90 is
  // closed.
  const auto leaf = [&] { return glm::degrees(glm::angle(at("/shutter/leaf").local_rotation())); };
  EXPECT_LT(leaf(), 0.5f);
  ambient(0.05f);
  // 60 frames of 0.02 s are 1.2 s, enough for the clip of one second to reach its end. The same
  // count below lets it run back.
  frames(60);
  EXPECT_NEAR(leaf(), 90.0f, 0.5f);  // the shutter closed at dusk
  EXPECT_EQ(comp<night_probe>("/reactions/probe").entered, 1);
  EXPECT_EQ(comp<night_probe>("/reactions/asleep").entered, 0);  // inactive objects hear nothing
  EXPECT_EQ(comp<body_probe>("/reactions").entered, 0);          // it wants a body: passed over
  ambient(0.9f);
  frames(60);
  EXPECT_LT(leaf(), 0.5f);  // and opened at dawn
  EXPECT_EQ(comp<night_probe>("/reactions/probe").left, 1);
  // The handler that wants a body is passed over silently, without a complaint in the log.
  EXPECT_EQ(world->log.count("does not fit"), 0u);
}

// The handler is called directly, for night and for day, with an empty list. The log must stay
// empty too, so a missing list is a valid setup.
TEST_F(NightListeners, WithoutObjectsToCallNightAndDayDoNothing) {
  load(R"({"objects": [{"name": "street", "components": [{"type": "night_and_day_anims_trigger"}]}]})");
  auto& t = comp<night_and_day_anims_trigger>("/street");
  t.say_we_are_at_night(false);
  t.say_we_are_at_night(true);
  EXPECT_TRUE(world->log.captured().empty());
}

// From the first camera position the body is (0, 400, 300) away, a distance of 500, so the
// direction is (0, 0.8, 0.6) and the disc at distance 100 belongs at (3, 82, 59). At distance 0
// the disc sits on the viewer and must still face the body. The last case moves the viewer, and
// the disc has to follow within one frame.
TEST_F(NightListeners, TheBillboardStaysOnTheLineFromTheViewerToTheBody) {
  load(R"({"objects": [
    {"name": "cam", "position": [3, 2, -1]},
    {"name": "sun", "position": [3, 402, 299]},
    {"name": "disc", "components": [{"type": "infinite_billboard", "tracker_obj": "/cam", "obj_to_track": "/sun"}]}]})");
  auto& board = comp<infinite_billboard>("/disc");
  struct Case {
    float distance;
    engine::Vec3 cam;
  };
  for (const Case c : {Case{0, {3, 2, -1}}, Case{100, {3, 2, -1}}, Case{100, {-20, 5, 40}}}) {
    SCOPED_TRACE(c.distance);
    at("/cam").set_position(c.cam);
    board.billboard_distance = c.distance;
    frames(1);
    const engine::Vec3 p = at("/disc").position();
    const engine::Vec3 to_body = glm::normalize(at("/sun").position() - c.cam);
    expect_vec(p, c.cam + to_body * c.distance, 1e-3f);
    expect_vec(at("/disc").forward(), to_body, 1e-4f);
  }
}

}  // namespace
}  // namespace town_test
