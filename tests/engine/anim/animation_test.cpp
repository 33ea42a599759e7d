/*
 * Drives clip playback and the animator's state machine through small scenes written as JSON, then
 * steps the world and checks poses, float values, event calls and log lines. The clip tests share
 * a fixture with a working content folder, so a clip can come from a file under anim, from JSON
 * inside the scene or from an object built in code. Time advances through frames(), whose default
 * step is 0.02 s, so frame counts translate to clip times: 25 frames are half a second. The state
 * machine tests set parameters, step the world and read the current state's name, with a journal
 * recording callback order.
 */
#include "engine/anim/animation.hpp"
#include "engine/anim/animator.hpp"
#include "engine/assets/assets.hpp"
#include "tests/support/working_folder.hpp"
#include "tests/support/world_fixture.hpp"

#include <algorithm>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <random>

using namespace testing_support;

namespace {

// Records the events its object's clips call.
class EventProbe : public engine::Component {
 public:
  // The names given here are the ones a clip's events use in their "function" field. One handler
  // takes text and the other an int, so both kinds of event argument are covered.
  static void describe(engine::TypeBuilder<EventProbe>& t) {
    t.handler<&EventProbe::on_text>("on_text").handler<&EventProbe::on_number>("on_number");
  }
  void on_text(std::string_view s) { heard.emplace_back(s); }
  void on_number(int n) { heard.push_back(std::to_string(n)); }
  std::vector<std::string> heard;
};

// The folder is made the asset root before any scene loads, so the scene's clip "lift" is found as
// anim/lift.json. Registering the probe here lets scene JSON name it as a component type.
class ClipAnimation : public WorldTest {
 protected:
  ClipAnimation() : folder("clip_animation") {
    engine::register_type<EventProbe>("EventProbe");
    world->singleton<engine::Assets>().set_root(folder.root());
    std::filesystem::create_directories(folder.root() / "anim");
  }
  // The stream is a temporary that closes at the end of the statement, so the text is on disk
  // before a following load reads it. The name includes the extension, which scenes leave out.
  void write(const std::string& name, const std::string& text) { std::ofstream(folder.root() / "anim" / name) << text; }
  engine::Vec3 arm() { return at("/crane/arm").local_position(); }
  engine::Animation& anim() { return comp<engine::Animation>("/crane"); }
  // True for exactly one matching line: a missing message fails, and so does one repeated every
  // frame.
  bool logged(std::string_view part) {
    const auto& lines = world->log.captured();
    return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != l.npos; }) == 1;
  }

  WorkingFolder folder;
};

// The arm rises 10 units in one second, so its height is ten times the clip time. One event falls
// mid-clip and the other on the very last instant, where an end check made too early would lose
// it.
constexpr const char* lift = R"({"name": "lift", "length": 1,
  "curves": [{"path": "arm", "position": [[0, 0, 0, 0], [1, 0, 10, 0]]}],
  "events": [{"time": 0.5, "function": "on_text", "string": "half"}, {"time": 1, "function": "on_number", "int": 7}]})";

TEST_F(ClipAnimation, PlaysForwardAndBackwardAndHoldsTheLastPose) {
  write("lift.json", lift);
  load(R"({"objects": [{"name": "crane", "components": [{"type": "Animation", "clip": "lift"}, {"type": "EventProbe"}],
           "children": [{"name": "arm"}]}]})");
  // The first frame already advances the clip: 0.02 s gives a height of 0.2.
  frames(1);
  EXPECT_NEAR(arm().y, 0.2f, 1e-4f);
  frames(24);
  EXPECT_NEAR(arm().y, 5.0f, 1e-3f);
  // The pose is checked at 0.5 s, but the event due at that time only one frame later, so rounding
  // in the summed time cannot decide whether it has fired.
  frames(1);
  EXPECT_EQ(comp<EventProbe>("/crane").heard, (std::vector<std::string>{"half"}));
  // 66 frames make 1.32 s, past the one-second end: the clip has stopped, its last pose stays and
  // the event at time 1 has been called once.
  frames(40);
  EXPECT_NEAR(arm().y, 10.0f, 1e-4f);
  EXPECT_FALSE(anim().is_playing());
  EXPECT_EQ(comp<EventProbe>("/crane").heard, (std::vector<std::string>{"half", "7"}));
  engine::AnimationState& s = *anim().default_state();
  // Played backwards from rest, the clip starts at its end: 10 frames at speed -2 take off 0.4 s,
  // leaving 0.6 of the length and a height of 6.
  s.speed = -2.0f;
  anim().play();
  frames(10);
  EXPECT_NEAR(s.normalized_time(), 0.6f, 1e-3f);
  EXPECT_NEAR(arm().y, 6.0f, 1e-3f);
}

TEST_F(ClipAnimation, CrossFadeBlendsTwoClipsByWeight) {
  // Both clips hold the arm still, at heights 0 and 4, so the height shows the blend weight alone,
  // whatever the clips' own times.
  load(R"({"objects": [{"name": "crane", "components": [{"type": "Animation", "play_automatically": false,
    "clip": {"name": "low", "length": 1, "loop": true, "curves": [{"path": "arm", "position": [[0, 0, 0, 0], [1, 0, 0, 0]]}]},
    "clips": [{"name": "high", "length": 1, "loop": true, "curves": [{"path": "arm", "position": [[0, 0, 4, 0], [1, 0, 4, 0]]}]}]}],
    "children": [{"name": "arm"}]}]})");
  frames(1);
  anim().play("low");
  frames(1);
  // After 0.2 s of the 0.4 s fade the weights are even: 0.5 * 0 + 0.5 * 4 = 2. The tolerance of
  // 0.05 leaves room for a small difference in the weight.
  anim().cross_fade("high", 0.4f);
  frames(10);  // half way
  EXPECT_NEAR(arm().y, 2.0f, 0.05f);
  // 25 frames make 0.5 s, beyond the fade's end, so the old clip must have stopped and not merely
  // weigh nothing.
  frames(15);
  EXPECT_NEAR(arm().y, 4.0f, 1e-4f);
  EXPECT_FALSE(anim().is_playing("low"));
  EXPECT_TRUE(anim().is_playing("high"));
}

// A float curve follows its clip's time, and a cross-fade weighs it as it weighs the poses; a name no
// clip keys reads 0.
TEST_F(ClipAnimation, FloatCurvesFollowTheClipAndCrossFadeByWeight) {
  // Keys are time, value and two slopes. Slopes of 1 make "dim" a straight line from 0 to 1, so
  // its value equals its time; "bright" has a single key and is 4 throughout.
  load(R"({"objects": [{"name": "crane", "components": [{"type": "Animation",
    "clip": {"name": "dim", "length": 1, "loop": true, "floats": [{"name": "glow", "keys": [[0, 0, 1, 1], [1, 1, 1, 1]]}]},
    "clips": [{"name": "bright", "length": 1, "loop": true, "floats": [{"name": "glow", "keys": [[0, 4, 0, 0]]}]}]}]}]})");
  frames(25);
  EXPECT_NEAR(anim().float_value("glow"), 0.5f, 1e-4f);
  EXPECT_EQ(anim().float_value("heat"), 0.0f);
  anim().cross_fade("bright", 0.4f);
  // "dim" runs on while it fades, so its share comes from 0.7 s, not from the 0.5 s where the fade
  // began: 0.35 + 2 = 2.35.
  frames(10);  // half way, "dim" at 0.7 s
  EXPECT_NEAR(anim().float_value("glow"), 0.5f * 0.7f + 0.5f * 4.0f, 0.05f);
  frames(15);
  EXPECT_NEAR(anim().float_value("glow"), 4.0f, 1e-4f);
}

// The rotation a clip shows is the library's slerp of the two keys around the clip's time, to the
// last bit: keys on opposite sides of the sphere, keys too close for anything but a linear mix,
// equal keys and two keys at one time among them.
TEST_F(ClipAnimation, RotationsAreTheSlerpOfTheirKeysExactly) {
  // The fixed seed gives the same rotations on every run, so a failure can be repeated.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  auto random_rotation = [&] { return glm::normalize(engine::Quat(unit(rng), unit(rng), unit(rng), unit(rng))); };
  auto clip = std::make_shared<engine::AnimationClip>();
  clip->name = "tumble";
  clip->length = 2.0f;
  clip->loop = true;
  engine::TransformCurve curve;
  curve.path = "arm";
  const engine::Quat a = random_rotation();
  const engine::Quat b = random_rotation();
  // The change is about the size of a float's last digit near 1, so the angle between the two keys
  // is next to nothing and a slerp dividing by its sine would lose all precision.
  const engine::Quat near_a = glm::normalize(a + engine::Quat(1e-7f, 0.0f, 0.0f, 0.0f));
  const engine::Quat a_turned = a * engine::angle_axis(60.0f, engine::vec_up);  // 1.2 to 1.6 s: the far side
  // Going from -b to b is no turn at all, since a quaternion and its negative are the same
  // rotation. The two keys at 0.7 s make a jump from b to a, with an interval of zero width
  // between them.
  const std::pair<float, engine::Quat> keys[] = {{0.0f, a},  {0.3f, -b},       {0.5f, b},
                                                 {0.7f, b},  {0.7f, a},        {0.9f, near_a},
                                                 {1.2f, -a}, {1.6f, a_turned}, {2.0f, random_rotation()}};
  for (const auto& [time, q] : keys) curve.rotation.push_back({time, q});
  // The clip gets a copy of the curve; the local one stays behind to work out the expected values.
  clip->curves.push_back(curve);
  engine::SceneObject& crane = world->create_object("crane");
  world->create_object("arm", &crane);
  auto& animation = crane.add_component<engine::Animation>();
  // The clip is handed over as an object, so no file is read and the key values reach the player
  // without passing through JSON text, which could change their last bits.
  animation.clip.name = clip->name;
  animation.clip.inline_clip = clip;
  frames(1);
  const engine::AnimationState& state = *animation.default_state();
  // 150 steps of 0.0137 s cover 2.055 s, more than the clip's 2 s, so the run visits each interval
  // that has a width and goes past the loop's end.
  for (int i = 0; i < 150; ++i) {
    frames(1, 0.0137f);
    const float t = state.time;
    // Finds the first key later than t; the one before it starts the interval. At 0.6 s that is
    // 0.5 to 0.7 s with a weight of 0.5. Of two keys at one time this search passes both or
    // neither, so the zero-width pair is never chosen and the division below has a non-zero
    // divisor.
    auto hi = std::upper_bound(curve.rotation.begin(), curve.rotation.end(), t,
                               [](float x, const engine::QuatKey& k) { return x < k.time; });
    // Keeps both neighbours inside the list: at 2 s no key is later, and the last interval is used
    // with a weight of 1.
    hi = std::clamp(hi, curve.rotation.begin() + 1, curve.rotation.end() - 1);
    const auto lo = hi - 1;
    const engine::Quat expected =
        glm::normalize(engine::slerp(lo->value, hi->value, (t - lo->time) / (hi->time - lo->time)));
    const engine::Quat shown = at("/crane/arm").local_rotation();
    SCOPED_TRACE(t);
    // Components are compared without tolerance, sign included: the negated quaternion would show
    // the same rotation and still fail here.
    ASSERT_EQ(shown.w, expected.w);
    ASSERT_EQ(shown.x, expected.x);
    ASSERT_EQ(shown.y, expected.y);
    ASSERT_EQ(shown.z, expected.z);
  }
}

// Each bad clip fails in its own way: text that is not JSON, JSON without a length, a name with no
// file, and a readable clip with zero length and a path to no object. There is no event probe on
// the crane, so the good clip's events find no handler either.
TEST_F(ClipAnimation, BadClipsLogOneLineEachAndTheRestPlays) {
  write("broken.json", "{ not json");
  write("shapeless.json", R"({"curves": [{"path": "arm", "position": [[0, 1]]}]})");
  write("lift.json", lift);
  load(
      R"({"objects": [{"name": "crane", "components": [{"type": "Animation", "clip": "lift", "clips": ["broken", "shapeless", "absent",
             {"name": "flat", "length": 0, "curves": [{"path": "arm", "position": [[0, 1, 1, 1]]}, {"path": "jib/hook"}]}]}],
           "children": [{"name": "arm"}]}]})");
  // 30 frames take "lift" to 0.6 s, past its first event but not its second, whose line is looked
  // for after another 30.
  frames(30);
  EXPECT_TRUE(logged("animation clip \"broken\" cannot be read: not valid JSON"));
  EXPECT_TRUE(logged("animation clip \"absent\" cannot be read"));
  EXPECT_TRUE(logged("animation clip \"shapeless\" cannot be read: a clip needs a numeric \"length\""));
  EXPECT_TRUE(logged("animation clip \"flat\" on \"/crane\": no descendant \"jib/hook\""));
  EXPECT_TRUE(logged("animation event \"on_text\" of clip \"lift\" on \"/crane\" has no handler"));
  EXPECT_GT(arm().y, 5.0f);  // the good clip plays on
  frames(30);
  EXPECT_TRUE(logged("animation event \"on_number\""));
  // A clip of zero length still shows its pose: the arm goes to (1, 1, 1), and playback ends
  // instead of dividing by the length.
  anim().play("flat");
  frames(3);
  EXPECT_TRUE(logged("animation clip \"flat\" on \"/crane\" has zero length"));
  EXPECT_EQ(arm(), engine::Vec3(1.0f));
  EXPECT_FALSE(anim().is_playing());
}

// An additive clip on a descendant no blended clip keys moves it from where it stood when bound, by
// no more than the clip's own offset, however long it loops.
TEST_F(ClipAnimation, AnAdditiveClipOnADescendantNoBlendKeysStaysWithinItsOffset) {
  struct Case {
    const char* name;
    const char* curve;
    std::function<float(const engine::SceneObject&)> moved;  // from the rest pose below
    float offset;
  };
  const Case cases[] = {
      {"position", R"({"path": "head", "position": [[0, 0, 0, 0], [0.5, 0, 0.3, 0], [1, 0, 0, 0]]})",
       [](const engine::SceneObject& o) { return glm::distance(o.local_position(), engine::Vec3(0, 1.6f, 0)); }, 0.3f},
      {"rotation", R"({"path": "head", "rotation": [[0, 0, 0, 0], [0.5, 20, 0, 0], [1, 0, 0, 0]]})",
       [](const engine::SceneObject& o) {
         // The angle left after undoing the rest rotation of 90 degrees about y, so the head at
         // rest measures 0 whatever its starting pose.
         return glm::degrees(glm::angle(o.local_rotation() * glm::inverse(engine::euler(0, 90, 0))));
       },
       20.0f},
  };
  // Each case loads a new scene, so nothing bound or moved in the first can reach the second.
  // "sway" keys only the arm, leaving the head to the additive clip alone.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset();
    load(std::string(R"({"objects": [{"name": "crane", "components": [{"type": "Animation",
      "clip": {"name": "sway", "length": 1, "loop": true,
               "curves": [{"path": "arm", "position": [[0, 0, 0, 0], [1, 1, 0, 0]]}]},
      "clips": [{"name": "nod", "length": 1, "loop": true, "curves": [)") +
         c.curve + R"(]}]}],
      "children": [{"name": "arm"}, {"name": "head", "position": [0, 1.6, 0], "rotation": [0, 90, 0]}]}]})");
    frames(1);
    // The mode is set before the clip is given weight, so it is never mixed in as an ordinary
    // blend.
    anim().state("nod")->blend_mode = engine::AnimationBlendMode::additive;
    anim().blend("nod", 1.0f, 0.0f);
    float most = 0.0f;
    // 25 loops are enough for an offset added to the previous frame's pose, and not to the rest
    // pose, to pile up well beyond the limit.
    for (int i = 0; i < 1250; ++i) {  // 25 s
      frames(1);
      most = std::max(most, c.moved(at("/crane/head")));
    }
    EXPECT_LE(most, c.offset * 1.001f);
    // The lower bound proves the clip moves the head at all; a head that stood still would pass
    // the upper one.
    EXPECT_GT(most, c.offset * 0.9f);
  }
}

class AnimatorMachine : public WorldTest {
 protected:
  engine::Animator& animator() { return comp<engine::Animator>("/door"); }
};

// Writes down callbacks in the order they arrive. It keeps a reference to the test's vector,
// because the animator takes ownership of the behaviour itself and the test reads the list
// afterwards.
struct Journal : engine::StateBehaviour {
  explicit Journal(std::vector<std::string>& out) : out(out) {}
  void on_state_enter(engine::Animator&, const std::string& s) override { out.push_back("enter " + s); }
  void on_state_exit(engine::Animator&, const std::string& s) override { out.push_back("exit " + s); }
  void on_state_update(engine::Animator&, const std::string& s) override {
    // Updates in a row for one state are stored once, so the expected list does not depend on how
    // many frames the state lasted.
    if (out.empty() || out.back() != "update " + s) out.push_back("update " + s);
  }
  std::vector<std::string>& out;
};

TEST_F(AnimatorMachine, TransitionsOnConditionsAndExitTimesWithBehaviours) {
  load(R"({"objects": [{"name": "door", "components": [{"type": "Animator", "default_state": "closed", "states": [
      {"name": "closed", "transitions": [{"to": "swing/opening", "conditions": [{"parameter": "open", "mode": "if"}]}]},
      {"name": "swing/opening", "clip": {"name": "open", "length": 0.5, "curves": [{"path": "leaf", "rotation": [[0, 0, 0, 0], [0.5, 0, 90, 0]]}]},
       "transitions": [{"to": "swing/open", "has_exit_time": true, "exit_time": 1}]},
      {"name": "swing/open", "transitions": [{"to": "nowhere", "conditions": [{"parameter": "speed", "mode": "greater", "threshold": 2}]}]}]}],
    "children": [{"name": "leaf"}]}]})");
  std::vector<std::string> journal;
  // Added for "swing", the behaviour hears the states below it, such as "swing/opening", and not
  // "closed", which is why the journal starts with an enter and no exit.
  animator().add_behaviour("swing", std::make_unique<Journal>(journal));
  frames(1);
  EXPECT_EQ(animator().current_state, "closed");
  EXPECT_EQ(animator().clip_names(), (std::vector<std::string>{"open"}));
  EXPECT_EQ(std::count_if(world->log.captured().begin(), world->log.captured().end(),
                          [](const std::string& l) { return l.find("\"nowhere\", which does not exist") != l.npos; }),
            1);
  animator().set_trigger(engine::Animator::string_to_hash("open"));
  frames(2);
  EXPECT_EQ(animator().current_state, "swing/opening");
  EXPECT_FALSE(animator().is_trigger_set(engine::Animator::string_to_hash("open")));  // the transition took it
  // The clip lasts 0.5 s and an exit time of 1 means its full length, or 25 frames; 30 carry it
  // over. The next state has no clip, and the leaf keeps its 90 degrees.
  frames(30);
  EXPECT_EQ(animator().current_state, "swing/open");
  EXPECT_NEAR(glm::degrees(glm::angle(at("/door/leaf").local_rotation())), 90.0f, 0.5f);
  animator().set_float(engine::Animator::string_to_hash("speed"), 3.0f);
  frames(2);
  EXPECT_EQ(animator().current_state, "swing/open");  // a transition to a missing state is not taken
  EXPECT_EQ(journal, (std::vector<std::string>{"enter swing/opening", "update swing/opening", "exit swing/opening",
                                               "enter swing/open", "update swing/open"}));
  // The start is given as a fraction of the clip: 0.5, plus one frame of 0.02 s over a length of
  // 0.5 s, makes 0.54.
  ASSERT_TRUE(animator().play("swing/opening", 0.5f));
  frames(1);
  EXPECT_NEAR(animator().current_clip_state()->normalized_time(), 0.54f, 1e-3f);
  EXPECT_FALSE(animator().play("ghost"));
}

// An integer condition compares with its threshold cut to an int: one beyond int's range stands for the
// nearest end of it, never for a conversion that int cannot hold.
TEST_F(AnimatorMachine, IntegerThresholdsBeyondIntStandForItsEnds) {
  struct Case {
    const char* threshold;
    const char* mode;
    int value;
    bool taken;
  };
  // 3e38 still fits in a float but lies far beyond int, so it counts as the largest int: equal to
  // that value, not equal to the smallest.
  const Case cases[] = {{"3e38", "equals", std::numeric_limits<int>::max(), true},
                        {"-3e38", "equals", std::numeric_limits<int>::min(), true},
                        {"3e38", "equals", std::numeric_limits<int>::min(), false},
                        {"3e38", "not_equal", std::numeric_limits<int>::max(), false},
                        {"2.9e36", "not_equal", 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + c.threshold + " " + std::to_string(c.value));
    reset();
    load(std::string(R"({"objects": [{"name": "door", "components": [{"type": "Animator", "default_state": "closed",
        "states": [{"name": "closed", "transitions": [{"to": "open", "conditions": [{"parameter": "n", "mode": ")") +
         c.mode + R"(", "threshold": )" + c.threshold + R"(}]}]}, {"name": "open"}]}]}]})");
    animator().set_integer(engine::Animator::string_to_hash("n"), c.value);
    frames(2);
    EXPECT_EQ(animator().current_state, c.taken ? "open" : "closed");
  }
}

// A bool holds an "if" condition while true and an "if_not" one while false or never set; unlike a trigger,
// it is left as it was when the transition is taken.
TEST_F(AnimatorMachine, BoolConditionsFollowTheBoolAndLeaveItSet) {
  struct Case {
    const char* mode;
    // Empty means the parameter is never set, which must act like false yet is a separate path
    // from setting false.
    std::optional<bool> value;
    bool taken;
  };
  const Case cases[] = {{"if", true, true},      {"if", false, false},    {"if", std::nullopt, false},
                        {"if_not", false, true}, {"if_not", true, false}, {"if_not", std::nullopt, true}};
  const engine::NameId lit = engine::Animator::string_to_hash("lit");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + (c.value ? (*c.value ? " true" : " false") : " unset"));
    reset();
    load(std::string(R"({"objects": [{"name": "door", "components": [{"type": "Animator", "default_state": "closed",
        "states": [{"name": "closed", "transitions": [{"to": "open", "conditions": [{"parameter": "lit", "mode": ")") +
         c.mode + R"("}]}]}, {"name": "open"}]}]}]})");
    if (c.value) animator().set_bool(lit, *c.value);
    frames(2);
    EXPECT_EQ(animator().current_state, c.taken ? "open" : "closed");
    EXPECT_EQ(animator().get_bool(lit), c.value.value_or(false));
  }
}

}  // namespace
