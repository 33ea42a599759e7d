// The demo harbour's sounds: every clip it names loads, its zones find their borders, and walking
// onto the quay plays the sea; in both zones the observer's footsteps follow its walk.
#include "../observer/observer_world.hpp"
#include "engine/assets/assets.hpp"
#include "engine/audio/audio.hpp"
#include "engine/audio/footstep_sound.hpp"
#include "tests/support/world_fixture.hpp"
#include "town/audio/AudioZoneEngine.hpp"

namespace town::testing {
namespace {

TEST(HarbourAudio, ClipsLoadAndTheSeaZoneSounds) {
  ObserverWorld w;
  auto& audio = w.world.add_service<engine::AudioService>();
  // The root is set before the scene loads, so the clip and mesh names in it resolve against the
  // demo content.
  w.world.singleton<engine::Assets>().set_root(TOWN_CONTENT_DIR);
  w.load(testing_support::demo_zone_text("harbour"));
  w.run(3);
  auto& sea = w.component<AudioZoneEngine>("/audio/audio_zone_sea");
  EXPECT_EQ(sea.border_edge.size(), 16u);
  EXPECT_EQ(w.component<AudioZoneEngine>("/audio/audio_zone_market").border_edge.size(), 16u);
  // The clips are requested by name from the service, so each is checked even if nothing has
  // played it yet. The bounds catch a truncated or overlong file and a wrong sample rate.
  for (const char* clip : {"sea_surf", "market_murmur", "fire_crackle", "gulls", "footsteps", "door_creak"}) {
    SCOPED_TRACE(clip);
    auto c = audio.clip(w.world, {clip});
    ASSERT_NE(c, nullptr);
    EXPECT_GE(c->length, 1.0f);
    EXPECT_LE(c->length, 5.0f);
    EXPECT_EQ(c->sample_rate, 22050);
  }
  // This comes after both the scene's own frames and the direct requests, so a failed load from
  // either shows up.
  EXPECT_EQ(w.world.log.count("not loaded"), 0u);
  EXPECT_TRUE(w.component<engine::AudioSource>("/audio/fire_sounds/crackle_1").playing());

  w.object("/observer").set_position({0, 0.95f, 24});
  w.run(100);
  ASSERT_NE(sea.source(), nullptr);
  EXPECT_TRUE(sea.source()->playing());
  // The target is known at once and compared exactly. The volume approaches it over the frames, so
  // after 100 of them only a lower bound is asked for.
  EXPECT_EQ(sea.target_volume(), 0.8f);
  EXPECT_GT(sea.source()->volume, 0.5f);
}

TEST(DemoFootsteps, FollowTheWalkingSpeedInBothZones) {
  for (const char* zone : {"harbour", "town_gate"}) {
    SCOPED_TRACE(zone);
    ObserverWorld w;
    w.world.singleton<engine::Assets>().set_root(TOWN_CONTENT_DIR);
    w.load(testing_support::demo_zone_text(zone));
    auto& feet = w.component<engine::AudioSource>("/observer/footsteps");
    w.run(30);
    EXPECT_FALSE(feet.playing()) << "standing";
    // A fed key stays down until it is fed false, so the walk continues through the running check
    // below.
    w.input.feed_key(engine::Key::w, true);
    w.run(20);
    EXPECT_TRUE(feet.playing()) << "walking";
    EXPECT_NEAR(feet.pitch, 1.0f, 0.03f);
    EXPECT_NEAR(feet.volume, 0.45f, 0.02f);
    w.input.feed_key(engine::Key::right_shift, true);
    w.run(10);
    EXPECT_TRUE(feet.playing()) << "running";
    // Walking gives a pitch of 1 and running about 1.73, with no pause between them since w is
    // still held.
    EXPECT_NEAR(feet.pitch, std::sqrt(3.0f), 0.05f);
    w.input.feed_key(engine::Key::w, false);
    // Both keys are released together; three frames are enough for the sound to stop, so it
    // doesn't play out its clip.
    w.input.feed_key(engine::Key::right_shift, false);
    w.run(3);
    EXPECT_FALSE(feet.playing()) << "stopped";
    EXPECT_EQ(w.world.log.count("not loaded"), 0u);
  }
}

}  // namespace
}  // namespace town::testing
