/*
 * Checks the components that react when something enters or leaves a place: a trigger that plays
 * an animation and sounds forward or backward, a material that fades between colours, and
 * renderers and colliders that switch off. The trigger tests move a walker in and out of a real
 * volume and read the leaf's angle and the audio source's time. The others skip the physics and
 * send the "inside" message directly.
 */
#include "town/interaction/trigger_reactions.hpp"
#include "engine/anim/animation.hpp"
#include "engine/physics/colliders.hpp"
#include "engine/render/material_files.hpp"
#include "interaction_world.hpp"

namespace interaction_test {
namespace {

// A shutter swung a quarter turn by a one-second clip, with a 1 s enter and a 2 s exit sound.
constexpr const char* shutter_scene = R"({"objects": [
  {"name": "window", "components": [
    {"type": "BoxCollider", "is_trigger": true, "size": [2, 2, 2]},
    {"type": "trigger_in_out", "animated_gos": ["/shutter"], "invert_behaviour": INVERT,
     "audio_source_go": "/shutter", "clip_when_enter_trigger": "tone_1s", "clip_when_exit_trigger": "tone_2s"}]},
  {"name": "shutter", "components": [
    {"type": "AudioSource", "play_on_create": false},
    {"type": "Animation", "play_automatically": false, "clip": {"name": "swing", "length": 1,
     "curves": [{"path": "leaf", "rotation": [[0, 0, 0, 0], [1, 0, 90, 0]]}]}}],
   "children": [{"name": "leaf"}]},
  {"name": "walker", "position": [10, 0, 0], "components": [{"type": "BoxCollider", "size": [0.5, 0.5, 0.5]}]}
]})";

class TriggerInOut : public InteractionTest {
 protected:
  void build(bool invert) {
    std::string text = shutter_scene;
    // INVERT is a six-letter placeholder that is not valid JSON, so it has to be replaced before
    // the scene is loaded.
    text.replace(text.find("INVERT"), 6, invert ? "true" : "false");
    load(text);
    frames(1);
  }
  // The clip turns the leaf by 90 degrees in one second, so this angle also tells the clip's
  // position: 27 degrees means 0.3 s.
  float leaf_angle() { return glm::degrees(glm::angle(at("/shutter/leaf").local_rotation())); }
  engine::AudioSource& emitter() { return comp<engine::AudioSource>("/shutter"); }
  void walk(engine::Vec3 p) { at("/walker").set_position(p); }
};

TEST_F(TriggerInOut, ReversesMidAnimationWithItsSoundAtTheMirroredPosition) {
  build(false);
  walk({0, 0, 0});
  // One frame for the reaction and 15 x 0.02 s = 0.3 s of playing.
  frames(16);  // the enter reaction, then 0.3 s of the clip and of the enter sound
  EXPECT_NEAR(leaf_angle(), 27.0f, 2.0f);
  EXPECT_NEAR(emitter().time(), 0.3f, 0.03f);
  walk({10, 0, 0});
  frames(1);
  ASSERT_TRUE(emitter().current_clip());
  EXPECT_EQ(emitter().current_clip()->name, "tone_2s");
  // The share of the clip is mirrored, not the seconds, because the two sounds differ in length:
  // 0.7 of 2 s is 1.4 s.
  EXPECT_NEAR(emitter().time(), 2.0f * 0.7f, 0.06f);  // 30 % in becomes 70 % in
  const float turned = leaf_angle();
  frames(5);
  EXPECT_LT(leaf_angle(), turned);  // backward from where it stood
  // With the five frames before, this gives 0.7 s for a way back that needs only 0.3 s.
  frames(30);
  EXPECT_LT(leaf_angle(), 0.5f);
  EXPECT_FALSE(comp<engine::Animation>("/shutter").is_playing());
}

TEST_F(TriggerInOut, InvertedStartsAtTheLastPoseAndEntersBackward) {
  build(true);
  // Nobody has entered yet, so the leaf must already stand at the clip's end.
  frames(1);
  EXPECT_NEAR(leaf_angle(), 90.0f, 0.5f);
  walk({0, 0, 0});
  frames(60);
  EXPECT_LT(leaf_angle(), 0.5f);
}

TEST_F(TriggerInOut, ALeaveAfterTheEndPlaysFullyBackward) {
  build(false);
  walk({0, 0, 0});
  frames(60);
  EXPECT_NEAR(leaf_angle(), 90.0f, 0.5f);
  walk({10, 0, 0});
  // One frame to react and one of playing backward: about 90 - 1.8 = 88.2 degrees.
  frames(2);
  EXPECT_GT(leaf_angle(), 85.0f);
  EXPECT_NEAR(emitter().time(), 0.02f, 0.03f);  // the enter sound had ended: the exit one starts at 0
  frames(60);
  EXPECT_LT(leaf_angle(), 0.5f);
}

TEST_F(TriggerInOut, ADirectionWithoutAClipIsSilent) {
  std::string text = shutter_scene;
  text.replace(text.find("INVERT"), 6, "false");
  // The nine characters include the quotes, so the exit clip becomes an empty string and the JSON
  // stays valid.
  text.replace(text.find("\"tone_2s\""), 9, "\"\"");
  load(text);
  frames(1);
  walk({0, 0, 0});
  frames(5);
  EXPECT_TRUE(emitter().playing());
  // The one-second enter sound would still be playing and would hide whether the exit started one.
  emitter().stop();
  walk({10, 0, 0});
  frames(2);
  EXPECT_FALSE(emitter().playing());
}

class InsideReactions : public InteractionTest {};

TEST_F(InsideReactions, MaterialFadesTowardTheColourOfWhereTheObserverIs) {
  load(R"({"objects": [{"name": "lamp", "components": [{"type": "change_mat_when_inside", "mat": "glow",
           "ColorWhenIn": [1, 0, 0, 1], "ColorWhenOut": [0, 0, 1, 1], "ColorChangeSpeed": 1}]}]})");
  // The component's "mat" has the same name, so the test sets and reads the material that the
  // component fades.
  engine::Material& m = *engine::load_material(*world, "glow");
  m.set_color("_Color", {1, 1, 1, 1});
  frames(50);  // before any message it fades toward transparent black
  // Each frame closes 0.02 s x speed 1 = 2 % of the gap, so alpha falls from 1 to 0.98^50, about
  // 0.36.
  EXPECT_NEAR(m.get_color("_Color").w, std::pow(0.98f, 50.0f), 0.01f);
  world->send(at("/lamp"), "say_we_are_inside", true);
  // 0.98^500 leaves about 0.00004 of the gap, well within the tolerance.
  frames(500);
  EXPECT_NEAR(m.get_color("_Color").x, 1.0f, 1e-3f);
  EXPECT_NEAR(m.get_color("_Color").z, 0.0f, 1e-3f);
}

TEST_F(InsideReactions, RendererAndColliderHideInside) {
  // "a" leaves also_set_collider out, so it shows that the collider is switched along by default.
  load(R"({"objects": [
    {"name": "a", "components": [{"type": "MeshRenderer", "mesh": "x"}, {"type": "BoxCollider"},
                                 {"type": "disable_when_inside"}]},
    {"name": "b", "components": [{"type": "MeshRenderer", "mesh": "x"}, {"type": "BoxCollider"},
                                 {"type": "disable_when_inside", "also_set_collider": false}]}]})");
  frames(1);
  for (const char* path : {"/a", "/b"}) world->send(at(path), "say_we_are_inside", true);
  EXPECT_FALSE(comp<engine::MeshRenderer>("/a").enabled());
  EXPECT_FALSE(comp<engine::BoxCollider>("/a").enabled());
  EXPECT_FALSE(comp<engine::MeshRenderer>("/b").enabled());
  EXPECT_TRUE(comp<engine::BoxCollider>("/b").enabled());  // the hidden object still blocks
  world->send(at("/a"), "say_we_are_inside", false);
  EXPECT_TRUE(comp<engine::MeshRenderer>("/a").enabled());
  EXPECT_TRUE(comp<engine::BoxCollider>("/a").enabled());
}

}  // namespace
}  // namespace interaction_test
