/*
 * Drives a bell's animation events through the loaded scene and checks which of them create a
 * temporary object that carries the sound. Each test loads its scene, steps frames past the event
 * times and then inspects the world for that object or the log for failures. The distance test
 * uses the bell's starting position, while the sound is placed at its current one, so the first
 * frame has to run before a test moves the bell.
 */
#include "../interaction/interaction_world.hpp"
#include "engine/anim/animation.hpp"
#include "engine/render/render_model.hpp"

namespace interaction_test {
namespace {

// A bell whose clip calls for a one-second tone at 0.1 s, heard by a camera at a set distance.
class AudioedAnimationTest : public InteractionTest {
 protected:
  void build(float camera_distance) {
    load(R"({"objects": [
      {"name": "cam", "position": [0, 0, 0], "components": [{"type": "Camera", "main": true}]},
      {"name": "bell", "position": [0, 0, 10], "components": [
        {"type": "AudioedAnimation", "max_hearing_distance": 10},
        {"type": "Animation", "play_automatically": false, "clip": {"name": "ring", "length": 0.5,
         "events": [{"time": 0.1, "function": "play_sound_from_anim_event", "clip": "tone_1s"}]}}]}]})");
    // The bell stands at z = 10, so a distance of 5 puts the camera at z = 5 and one of 10.5 at z
    // = -0.5. The move comes before the first frame.
    at("/cam").set_position({0, 0, 10.0f - camera_distance});
    frames(1);
  }
  int one_shot_objects() {
    int n = 0;
    world->for_each_object([&](engine::SceneObject& o) { n += o.name == "One shot audio" ? 1 : 0; });
    return n;
  }
};

TEST_F(AudioedAnimationTest, HeardUpToTheHearingDistanceFromTheStartPosition) {
  const struct {
    float distance;
    int sounds;
  } cases[] = {{5.0f, 1}, {10.0f, 1}, {10.5f, 0}};
  // The limit is inclusive: 10 still sounds and 10.5 doesn't. Each case starts from a fresh world,
  // so the asset root has to be set again before the scene loads.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.distance);
    reset();
    world->singleton<engine::Assets>().set_root(content.root());
    build(c.distance);
    comp<engine::Animation>("/bell").play();
    frames(10);
    EXPECT_EQ(one_shot_objects(), c.sounds);
  }
}

TEST_F(AudioedAnimationTest, AMovedObjectIsTestedFromItsStartButSoundsWhereItIs) {
  build(10.0f);
  // The start at z = 10 is exactly 10 from the camera, which passes the test; measured from z = 30
  // the sound would be dropped.
  at("/bell").set_position({0, 0, 30});  // 20 from the camera now
  comp<engine::Animation>("/bell").play();
  frames(10);
  engine::SceneObject* shot = world->find("One shot audio");
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(shot->position(), engine::Vec3(0, 0, 30));
  const auto& s = *shot->get_component<engine::AudioSource>();
  EXPECT_EQ(s.spatial_blend, 1.0f);
  // The hearing limit of the component also becomes the source's maximum distance.
  EXPECT_EQ(s.max_distance, 10.0f);
  frames(60);
  EXPECT_EQ(one_shot_objects(), 0);  // gone after the clip's length
}

// Sounds that cannot play, named by the events of a looping clip: one line each for the whole run,
// no emitter, and the clip moves on.
TEST_F(AudioedAnimationTest, SoundsThatCannotPlayLogOnceAndTheClipPlaysOn) {
  load(R"({"objects": [
    {"name": "cam", "components": [{"type": "Camera", "main": true}]},
    {"name": "bell", "components": [
      {"type": "AudioedAnimation"},
      {"type": "Animation", "clip": {"name": "swing", "length": 0.5, "loop": true,
       "curves": [{"path": "clapper", "position": [[0, 0, 0, 0], [0.5, 0, 1, 0]]}],
       "events": [{"time": 0.1, "function": "play_sound_from_anim_event", "clip": "no_such_sound"},
                  {"time": 0.2, "function": "play_sound_from_anim_event", "clip": "empty"},
                  {"time": 0.3, "function": "play_sound_from_anim_event", "clip": "broken"}]}}],
     "children": [{"name": "clapper"}]}]})");
  frames(80);  // three loops and more
  // The whole captured log is compared, so a second report of a clip in a later loop, or another
  // unexpected line, fails here. The order is that of the event times.
  EXPECT_EQ(world->log.captured(),
            (std::vector<std::string>{"audio clip \"no_such_sound\" not loaded: no such file",
                                      "audio clip \"empty\" not loaded: it holds no samples",
                                      "audio clip \"broken\" not loaded: not a readable WAV or OGG file"}));
  EXPECT_EQ(one_shot_objects(), 0);
  EXPECT_TRUE(comp<engine::Animation>("/bell").is_playing());
  // The clapper's height runs from 0 to 1 within each loop, so a value above 0 shows that the
  // curves still advance.
  EXPECT_GT(at("/bell/clapper").local_position().y, 0.0f);
}

}  // namespace
}  // namespace interaction_test
