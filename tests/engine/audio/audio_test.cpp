/*
 * Runs the same audio sources against two services: a headless one, where tests read playback
 * state, and an OpenAL loopback output, where they render samples and measure loudness. A shared
 * fixture makes the sound files, the world and the service; tests then create sources and step
 * frames, since playback moves with scene time. The last tests open devices of their own, to check
 * HRTF and the fallback when there is no sound card.
 */
#include "audio_fixture.hpp"
#include "engine/audio/register.hpp"

namespace audio_test {
namespace {

using namespace engine;

// A world whose audio service is `S`: the headless data form or the loopback output.
template <class S>
class AudioWorld : public ::testing::Test {
 protected:
  // The service is built inside the world and `audio` only refers to it, so `world` has to be
  // declared before `audio`.
  template <class... A>
  explicit AudioWorld(A&&... args) : audio(world.add_service<S, engine::AudioService>(std::forward<A>(args)...)) {}
  void SetUp() override {
    register_audio_types();
    world.log.set_stderr(false);
    world.log.set_capture(true);
    world.singleton<Assets>().set_root(content.root());
  }
  // Looks and flags can still be changed after this returns: a source that plays on creation
  // starts with the next frame, so tests set pitch or `play_on_create` first and then call run().
  AudioSource& source(const std::string& clip, bool loop = false) {
    auto& s = world.create_object("src").add_component<AudioSource>();
    s.clip = {clip};
    s.loop = loop;
    return s;
  }
  void run(int frames, float dt = 0.1f) {
    for (int i = 0; i < frames; ++i) world.frame(dt);
  }

  // Members are destroyed in reverse order, so the world and its service go before the folder
  // whose files they read.
  ContentFolder content;
  World world;
  S& audio;
};

class AudioData : public AudioWorld<AudioService> {};

// `log` is the whole expected line for a clip that fails to load, and null for one that loads.
struct ClipCase {
  const char* name;
  const char* clip;
  bool loads;
  float length;
  const char* log;
};

TEST_F(AudioData, ClipsResolveByNameOrLogOneLine) {
  const ClipCase cases[] = {
      {"wav by bare name", "tone_1s", true, 1.0f, nullptr},
      {"ogg by bare name", "tone_2s", true, 2.0f, nullptr},
      {"path with extension", "sounds/tone_1s.wav", true, 1.0f, nullptr},
      {"stereo mixed to mono", "stereo", true, 0.5f, nullptr},
      {"missing", "no_such_sound", false, 0, "audio clip \"no_such_sound\" not loaded: no such file"},
      {"unreadable", "broken", false, 0, "audio clip \"broken\" not loaded: not a readable WAV or OGG file"},
      {"zero length", "empty", false, 0, "audio clip \"empty\" not loaded: it holds no samples"},
      {"outside the folder", "../outside.wav", false, 0,
       "audio clip \"../outside.wav\" not loaded: it lies outside the content folder"},
      {"absolute path", "/etc/passwd.wav", false, 0,
       "audio clip \"/etc/passwd.wav\" not loaded: it lies outside the content folder"},
      {"name breaking the line", "gulls\nfake line", false, 0,
       "audio clip \"gulls\\nfake line\" not loaded: no such file"},
  };
  for (const ClipCase& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one world, so lines from the case before must go first.
    world.log.clear_captured();
    auto clip = audio.clip(world, {c.clip});
    audio.clip(world, {c.clip});  // asked again: no second line
    ASSERT_EQ(clip != nullptr, c.loads);
    if (c.loads) {
      EXPECT_NEAR(clip->length, c.length, 1e-3f);
      EXPECT_EQ(clip->frames, static_cast<std::int64_t>(c.length * 22050.0f));
      // One sample per frame holds for the stereo file too: its 0.5 s are 11025 frames, and 11025
      // samples rather than 22050 show that the channels were mixed down.
      EXPECT_EQ(clip->samples.size(), static_cast<std::size_t>(clip->frames));
      EXPECT_TRUE(world.log.captured().empty());
    } else {
      EXPECT_EQ(world.log.captured(), std::vector<std::string>{c.log});
    }
  }
}

TEST_F(AudioData, LongClipsStreamFromTheirFile) {
  auto clip = audio.clip(world, {"long"});
  ASSERT_NE(clip, nullptr);
  EXPECT_TRUE(clip->streamed);
  // A streamed clip knows its length but keeps no samples; the 1 s tone is the counterpart that is
  // decoded whole.
  EXPECT_TRUE(clip->samples.empty());
  EXPECT_NEAR(clip->length, 12.0f, 1e-3f);
  EXPECT_FALSE(audio.clip(world, {"tone_1s"})->streamed);
}

TEST_F(AudioData, PlaybackPositionFollowsSceneTime) {
  AudioSource& once = source("tone_1s");
  AudioSource& looped = source("tone_1s", true);
  AudioSource& fast = source("tone_2s");
  fast.pitch = 2.0f;
  run(3);
  EXPECT_TRUE(once.playing()) << "played on creation";
  EXPECT_NEAR(once.time(), 0.3f, 1e-4f);
  EXPECT_NEAR(fast.time(), 0.6f, 1e-4f);
  // Eleven frames make 1.1 s in all. The 1 s clip has ended and reads 0, the looped one has
  // wrapped round to 0.1, and the 2 s clip at double pitch was over after 1 s.
  run(8);
  EXPECT_FALSE(once.playing()) << "a clip that does not loop ends";
  EXPECT_EQ(once.time(), 0.0f);
  EXPECT_TRUE(looped.playing());
  EXPECT_NEAR(looped.time(), 0.1f, 1e-4f);
  EXPECT_FALSE(fast.playing());
}

TEST_F(AudioData, PlayStopAndDisable) {
  AudioSource& s = source("tone_1s", true);
  // Set before the first frame, so the source never starts by itself and its time can only move
  // after play().
  s.play_on_create = false;
  run(2);
  s.stop();
  EXPECT_FALSE(s.playing());
  run(1);
  EXPECT_EQ(s.time(), 0.0f);
  s.play();
  run(2);
  // Two frames after play() give 0.2, so playing begins again from the start of the clip.
  EXPECT_NEAR(s.time(), 0.2f, 1e-4f);
  s.game_object().set_active(false);
  EXPECT_FALSE(s.playing()) << "a source stops with its object";
}

TEST_F(AudioData, OneShotsPlayOverTheSourceAndEnd) {
  AudioSource& s = source("tone_2s", true);
  s.play_one_shot({"tone_1s"}, 0.5f);
  s.play_one_shot({"no_such_sound"});
  // The clip that cannot be loaded adds no entry, leaving only the 1 s tone.
  ASSERT_EQ(s.one_shots().size(), 1u);
  EXPECT_EQ(s.one_shots()[0].volume, 0.5f);
  // After 0.9 s the one-shot is still listed, and after 1.1 s it is gone while the looped clip
  // under it plays on.
  run(9);
  EXPECT_EQ(s.one_shots().size(), 1u);
  run(2);
  EXPECT_TRUE(s.one_shots().empty());
  EXPECT_TRUE(s.playing());
}

TEST_F(AudioData, SoundAtAPointGoesWhenItEnds) {
  SceneObject* o = audio.play_clip_at_point(world, {"tone_1s"}, {3, 0, 4}, 0.7f);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->name, "One shot audio");
  EXPECT_EQ(o->position(), Vec3(3, 0, 4));
  // The object is destroyed when its clip ends, so `o` must not be used after that; the reference
  // can still be asked whether the object exists.
  const ObjectRef ref = o->ref();
  auto* s = o->get_component<AudioSource>();
  EXPECT_EQ(s->spatial_blend, 1.0f);
  EXPECT_EQ(s->volume, 0.7f);
  run(9);
  EXPECT_TRUE(ref);
  run(4);
  EXPECT_FALSE(ref);
  EXPECT_EQ(audio.play_clip_at_point(world, {"no_such_sound"}, {0, 0, 0}), nullptr);
}

TEST_F(AudioData, BadClipLeavesTheOthersPlaying) {
  AudioSource& bad = source("broken", true);
  AudioSource& empty = source("empty", true);
  AudioSource& good = source("tone_1s", true);
  run(3);
  EXPECT_FALSE(bad.playing());
  EXPECT_FALSE(empty.playing());
  EXPECT_TRUE(good.playing());
  // Three frames pass, yet each of the two bad clips is reported once.
  EXPECT_EQ(world.log.count("not loaded"), 2u);
}

TEST_F(AudioData, DestroyedSourcesLeaveTheService) {
  AudioSource& a = source("tone_1s");
  source("tone_1s");
  EXPECT_EQ(audio.sources().size(), 2u);
  world.destroy_immediate(a.game_object());
  run(1);
  EXPECT_EQ(audio.sources().size(), 1u);
}

class AudioLoopback : public AudioWorld<OpenAlAudio> {
 protected:
  // The loopback renders at 22050 Hz, the rate of the generated files. The base class is built
  // first, so `audio` is already bound when `out` takes it.
  AudioLoopback() : AudioWorld(OpenAlAudio::Loopback{22050}), out(audio) {}
  void SetUp() override {
    AudioWorld::SetUp();
    add_listener(world, {0, 0, 0});
    ASSERT_TRUE(out.is_open());
  }
  // A looping tone keeps sounding however many buffers a test renders. Between distances 1 and 20
  // the rolloff sets its loudness.
  AudioSource& tone_at(Vec3 p, Rolloff rolloff = Rolloff::logarithmic) {
    AudioSource& s = source("tone_1s", true);
    s.game_object().set_position(p);
    s.spatial_blend = 1.0f;
    s.rolloff = rolloff;
    s.min_distance = 1.0f;
    s.max_distance = 20.0f;
    return s;
  }
  // The frame hands the new positions and settings to the output. The first buffer is thrown away
  // so that the change has settled before the second is measured.
  float hear_once() {
    run(1, 0.02f);
    heard(out);
    return heard(out);
  }

  OpenAlAudio& out;
};

TEST_F(AudioLoopback, NearIsLouderThanFarByTheInverseDistance) {
  AudioSource& s = tone_at({0, 0, 2});
  const float near = hear_once();
  s.game_object().set_position({0, 0, 8});
  const float far = hear_once();
  EXPECT_GT(near, 0.01f);
  // Beyond the minimum distance of 1 the gain is 1 / distance: 1/2 at 2 units and 1/8 at 8, a
  // ratio of 4.
  EXPECT_NEAR(near / far, 4.0f, 0.2f);
}

TEST_F(AudioLoopback, LinearRolloffFallsSilentAtMaximumDistance) {
  // Halfway between the minimum 1 and the maximum 20, so the linear gain is (20 - 10.5) / 19 =
  // 0.5. The second position, 25, lies past the maximum.
  AudioSource& s = tone_at({0, 0, 10.5f}, Rolloff::linear);
  const float half = hear_once();
  s.game_object().set_position({0, 0, 25});
  EXPECT_GT(half, 0.01f);
  EXPECT_LT(hear_once(), 1e-4f);
}

TEST_F(AudioLoopback, NoBlendPlaysAtTheListener) {
  AudioSource& s = tone_at({0, 0, 8});
  s.spatial_blend = 0.0f;
  const float at_ears = hear_once();
  s.spatial_blend = 1.0f;
  // At 8 units the blended source falls to about an eighth, so a factor of 3 is passed with room
  // to spare.
  EXPECT_GT(at_ears, 3.0f * hear_once());
}

TEST_F(AudioLoopback, MasterVolumeAndMute) {
  tone_at({0, 0, 1});
  const float full = hear_once();
  out.master_volume = 0.5f;
  // Loudness is compared with the same tone at full volume, so the check does not rest on the
  // level of the file.
  EXPECT_NEAR(hear_once() / full, 0.5f, 0.05f);
  out.mute = true;
  EXPECT_LT(hear_once(), 1e-5f);
}

TEST_F(AudioLoopback, StoppedAndDestroyedSourcesFallSilent) {
  AudioSource& s = tone_at({0, 0, 1});
  EXPECT_GT(hear_once(), 0.01f);
  s.stop();
  EXPECT_LT(hear_once(), 1e-5f);
  s.play();
  EXPECT_GT(hear_once(), 0.01f);
  world.destroy_immediate(s.game_object());
  EXPECT_LT(hear_once(), 1e-5f);
}

TEST_F(AudioLoopback, StreamedClipKeepsPlayingPastItsFirstBuffers) {
  AudioSource& s = source("long", true);
  float quietest = 1.0f;
  // 8192-frame buffers, three queued: two seconds of rendering needs refills.
  for (int i = 0; i < 20; ++i) {
    run(1, 0.1f);
    // Each pass renders 2205 frames, the 0.1 s its world frame covers. Keeping the minimum means a
    // single gap in the refills would fail the test.
    quietest = std::min(quietest, heard(out, 2205));
  }
  EXPECT_TRUE(s.playing());
  EXPECT_GT(quietest, 0.05f);
}

TEST_F(AudioLoopback, OneShotIsHeardOverSilence) {
  AudioSource& s = source("tone_1s");
  s.play_on_create = false;
  // With the source itself stopped, whatever is heard afterwards comes from the one-shot.
  s.stop();
  EXPECT_LT(hear_once(), 1e-5f);
  s.play_one_shot({"tone_1s"});
  EXPECT_GT(hear_once(), 0.01f);
}

}  // namespace
}  // namespace audio_test

namespace audio_test {
namespace {

// `active` is the state right after opening and `active_after` the one after the change to
// `changed_to`; `log` is null when no line is expected.
struct HrtfCase {
  const char* name;
  HrtfMode opened_with;
  int sample_rate;
  bool active;
  HrtfMode changed_to;
  bool active_after;
  const char* log;
};

// The setting is in the attributes the device is opened with, and a change reaches it through a
// reset with the next frame; a device that cannot filter says why in one line.
TEST(AudioHrtf, TheSettingReachesTheLoopbackDevice) {
  const HrtfCase cases[] = {
      {"on, then off", HrtfMode::on, 44100, true, HrtfMode::off, false, nullptr},
      {"off, then on", HrtfMode::off, 44100, false, HrtfMode::on, true, nullptr},
      {"auto: a loopback device is no headphones", HrtfMode::automatic, 44100, false, HrtfMode::on, true, nullptr},
      {"no HRTF data at this rate", HrtfMode::off, 22050, false, HrtfMode::on, false,
       "audio: HRTF asked for but not used: no HRTF data fits the output's channels and sample rate"},
  };
  register_audio_types();
  for (const HrtfCase& c : cases) {
    SCOPED_TRACE(c.name);
    World world;
    world.log.set_stderr(false);
    world.log.set_capture(true);
    auto& out = world.add_service<OpenAlAudio, AudioService>(OpenAlAudio::Loopback{c.sample_rate, c.opened_with});
    ASSERT_TRUE(out.is_open());
    EXPECT_EQ(out.hrtf_active(), c.active);
    out.hrtf = c.changed_to;
    world.frame(0.02f);
    world.frame(0.02f);
    EXPECT_EQ(out.hrtf_active(), c.active_after);
    // Two frames have run with the setting on, so a refusal that logged on each frame would give
    // two lines and fail.
    EXPECT_EQ(world.log.captured(), c.log ? std::vector<std::string>{c.log} : std::vector<std::string>{});
  }
}

engine::OpenAlAudio& install_openal(engine::World& world) {
  return world.add_service<engine::OpenAlAudio, engine::AudioService>(world.log);
}

// In a fresh process (OpenAL Soft picks its backends once per process): the default device, else
// the null output with one line; either way a device opens and sources play.
TEST(AudioDefaultDevice, OpensOrFallsBackToTheNullOutput) {
  // The "threadsafe" style runs the test binary anew for the child, whereas a plain fork would
  // inherit the backends that earlier tests made OpenAL pick.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child reports through its exit code: 0 if the device is open, at most one audio line was
  // logged, and that line, if there is one, names the null output. std::exit leaves without
  // destroying the local world.
  EXPECT_EXIT(
      {
        engine::register_audio_types();
        engine::World world;
        world.log.set_stderr(false);
        world.log.set_capture(true);
        auto& out = install_openal(world);
        const std::size_t lines = world.log.count("audio:");
        const bool fallback_named =
            lines == 0 || world.log.contains("audio: no sound card; playing to OpenAL's null output");
        std::exit(out.is_open() && lines <= 1 && fallback_named ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace audio_test
