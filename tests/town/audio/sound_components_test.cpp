/*
 * Checks three sound components by stepping a small world and reading the state of their audio
 * sources, not the rendered samples. One plays random clips in cycles, one slides an emitter along
 * a polyline towards the listener, and one keeps a separate emitter for an object that is switched
 * on and off. Each fixture's helper builds and configures the component; the random one depends on
 * scripted draws being in place before the component exists.
 */
#include "audio_world.hpp"
#include "town/audio/curve_sound.hpp"
#include "town/audio/random_audio_player.hpp"
#include "town/observer/obj_audio_handler.hpp"

namespace town::testing {
namespace {

using engine::AudioClipRef;
using engine::Vec3;
using engine::Vec4;

class RandomAudioPlayer : public ::testing::Test {
 protected:
  // Draws in order: pitch, cycle time, then per step the chance and, when it plays, the index.
  random_audio_player& make(std::vector<float> draws, std::vector<AudioClipRef> son, int chances = 100) {
    // The script comes first because the component's setup takes the first draws. The fields below
    // are set before the frame that makes the first step. Objects from earlier cases stay in the
    // world, but their cycles of about 5 s don't come round again within a few frames of 0.1 s.
    w.world.random.script(std::move(draws));
    auto& p = w.world.create_object("gulls").add_component<random_audio_player>();
    p.son = std::move(son);
    p.chances_to_play = chances;
    p.volume = 0.8f;
    w.run(1, 0.1f);
    return p;
  }
  AudioWorld<> w;
  const std::vector<AudioClipRef> three{{"tone_1s"}, {"tone_2s"}, {"stereo"}};
};

TEST_F(RandomAudioPlayer, SourceSettingsAndCycleTime) {
  // There is no draw for an index: a chance draw of 0 doesn't play even at 100%. The clip is thus
  // the first of the list without any step having chosen it.
  random_audio_player& p = make({0.0f, 0.2f, 0.0f}, three);
  engine::AudioSource* s = p.source();
  ASSERT_NE(s, nullptr);
  EXPECT_FLOAT_EQ(s->pitch, 0.85f);
  EXPECT_EQ(s->volume, 0.8f);
  EXPECT_EQ(s->min_distance, 1.0f);
  EXPECT_EQ(s->max_distance, 6.0f);
  EXPECT_EQ(s->rolloff, engine::Rolloff::linear);
  EXPECT_FALSE(s->play_on_create);
  EXPECT_EQ(s->clip, three[0]);
  // The cycle time is 4.5 plus the draw, here 4.5 + 0.2.
  EXPECT_FLOAT_EQ(p.cycle_time(), 4.7f);
}

TEST_F(RandomAudioPlayer, IndexRoundsHalvesToEven) {
  const struct {
    float draw;
    std::size_t clips;
    std::size_t index;
  } cases[] = {{0.25f, 3, 0}, {0.5f, 3, 1}, {0.75f, 3, 2}, {0.2f, 3, 0}, {0.8f, 3, 2}, {0.99f, 1, 0}};
  // The draw is scaled by the last index and rounded. With three clips 0.25 gives 0.5, which goes
  // to 0, and 0.75 gives 1.5, which goes to 2; rounding halves up would turn the first into 1.
  // With one clip the product is 0 whatever the draw.
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.draw << " of " << c.clips);
    const std::vector<AudioClipRef> son(three.begin(), three.begin() + static_cast<std::ptrdiff_t>(c.clips));
    random_audio_player& p = make({0.5f, 0.5f, 0.9f, c.draw}, son);
    EXPECT_TRUE(p.source()->playing());
    EXPECT_EQ(p.source()->clip, son[c.index]);
  }
}

TEST_F(RandomAudioPlayer, ChanceDecidesEachStep) {
  const struct {
    int chances;
    float draw;
    bool plays;
  } cases[] = {{100, 0.001f, true}, {0, 0.999f, false}, {50, 0.5f, false}, {50, 0.51f, true}};
  // A step plays when the draw is strictly above 1 - chances / 100. At 50% a draw of 0.5 stays
  // silent and 0.51 plays; at 0% not even 0.999 does.
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.chances << "% with " << c.draw);
    random_audio_player& p = make({0.5f, 0.5f, c.draw, 0.0f}, three, c.chances);
    EXPECT_EQ(p.source()->playing(), c.plays);
  }
}

TEST_F(RandomAudioPlayer, CycleRepeatsAndRestartsOnReEnabling) {
  random_audio_player& p = make({0.5f, 0.5f, 0.9f, 0.0f}, {{"tone_2s"}}, 100);
  // The serial goes up with each start, so it tells a restart from a sound that merely plays on.
  const std::uint64_t first = p.source()->play_serial();
  w.run(45, 0.1f);
  EXPECT_EQ(p.source()->play_serial(), first) << "4.5 s into a 5 s cycle";
  // That makes 5.1 s since the first step, just past the cycle of 5 s, so exactly one more start
  // is due.
  w.run(6, 0.1f);
  EXPECT_EQ(p.source()->play_serial(), first + 1);
  w.world.random.script({0.9f});  // a cycle of 5.4 s, then steps that play
  p.set_enabled(false);
  p.set_enabled(true);
  // The one scripted value went to the cycle time, 4.5 + 0.9, so enabling again draws no new pitch
  // before it.
  EXPECT_FLOAT_EQ(p.cycle_time(), 5.4f);
  EXPECT_EQ(p.source()->play_serial(), first + 2) << "a new cycle steps at once";
}

TEST_F(RandomAudioPlayer, NoClipLogsOneLineAndStaysSilent) {
  random_audio_player& p = make({0.5f}, {});
  EXPECT_EQ(p.source(), nullptr);
  EXPECT_EQ(w.world.log.count("random_audio_player on \"/gulls\": no clip in son; it stays silent"), 1u);
}

class CurveSound : public ::testing::Test {
 protected:
  curve_sound& make(std::vector<Vec3> points, bool with_source = true) {
    engine::SceneObject& o = w.world.create_object("river");
    // The object is placed off the origin on purpose: the expected positions below equal the raw
    // points, which shows that the polyline is in world space.
    o.set_position({1, 2, 3});
    if (with_source) {
      auto& s = o.add_component<engine::AudioSource>();
      s.clip = {"tone_1s"};
      s.loop = true;
      s.spatial_blend = 1.0f;
    }
    auto& c = o.add_component<curve_sound>();
    c.points = std::move(points);
    c.audio_listener = w.camera->ref();
    return c;
  }
  AudioWorld<> w;
};

TEST_F(CurveSound, ClosestPointOfThePolyline) {
  curve_sound& c = make({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}});
  const struct {
    const char* name;
    Vec3 listener;
    Vec4 expect;
  } cases[] = {
      {"beyond the end", {10, 0, 14}, {10, 0, 10, 16}},
      {"tie goes to the earlier segment", {9, 0, 1}, {9, 0, 0, 1}},
      {"before the start", {-3, 0, 0}, {0, 0, 0, 9}},
  };
  // The result holds the point in xyz and the squared distance in w. From (10, 0, 14) the end at z
  // = 10 is 4 away, hence 16; from (9, 0, 1) both segments are at distance 1 and the first one
  // found is kept.
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(c.find_closest_point(k.listener), k.expect);
  }
  // Points may change at run time, as each call reads the current list. A single point is its own
  // closest point, here 3² + 4² = 25 away, and an empty list gives all zeros.
  c.points = {{2, 0, 0}};
  EXPECT_EQ(c.find_closest_point({2, 3, 4}), Vec4(2, 0, 0, 25));
  c.points.clear();
  EXPECT_EQ(c.find_closest_point({2, 3, 4}), Vec4(0.0f));
}

TEST_F(CurveSound, EmitterCopySlidesToTheListener) {
  curve_sound& c = make({{0, 0, 0}, {10, 0, 0}});
  w.camera->set_position({4, 0, 5});
  w.run(1);
  engine::SceneObject* e = c.emitter();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->name, "Fake_audio_emitter");
  EXPECT_EQ(e->parent(), &c.game_object());
  // The emitter is a copy of the whole object. The original source is silenced so the sound isn't
  // doubled, and the copied curve component is disabled so that it doesn't act as a second one.
  EXPECT_FALSE(c.game_object().get_component<engine::AudioSource>()->enabled());
  EXPECT_TRUE(e->get_component<engine::AudioSource>()->enabled());
  EXPECT_FALSE(e->get_component<curve_sound>()->enabled());
  EXPECT_TRUE(c.enabled());
  EXPECT_EQ(e->position(), Vec3(4, 0, 0));
  w.camera->set_position({20, 0, -1});
  w.run(1);
  // Beyond the last point the position is clamped to the end of the line.
  EXPECT_EQ(e->position(), Vec3(10, 0, 0));
}

TEST_F(CurveSound, EmptyPolylineKeepsTheEmitterAtTheOrigin) {
  curve_sound& c = make({});
  w.camera->set_position({4, 0, 5});
  w.run(2);
  // The zero result for an empty list is used as a position, so the emitter goes to the world
  // origin and not to its owner at (1, 2, 3).
  EXPECT_EQ(c.emitter()->position(), Vec3(0.0f));
}

TEST_F(CurveSound, MissingListenerIsReportedEveryFrame) {
  curve_sound& c = make({{0, 0, 0}, {1, 0, 0}});
  c.audio_listener = {};
  w.run(3);
  EXPECT_EQ(w.world.log.count("erreur: Audio-listenner=NULL"), 3u);
}

TEST_F(CurveSound, NoSourceNoEmitter) {
  curve_sound& c = make({{0, 0, 0}, {1, 0, 0}}, false);
  w.run(2);
  EXPECT_EQ(c.emitter(), nullptr);
  EXPECT_EQ(w.world.log.count("erreur"), 0u);
}

class ObjAudioHandler : public ::testing::Test {
 protected:
  // Tests that check clips or distances pass false and activate the object afterwards, so the
  // fields below are filled in before the handler is enabled.
  obj_audio_handler& make(bool active) {
    engine::SceneObject& parent = w.world.create_object("house");
    engine::SceneObject& o = w.world.create_object("forge", &parent);
    o.set_local_position({1, 0, 2});
    o.set_active(active);
    auto& h = o.add_component<obj_audio_handler>();
    h.clip_loop = {"tone_2s"};
    h.clip_onenable = {"tone_1s"};
    h.clip_ondisable = {"stereo"};
    h.emit_volume = 0.6f;
    return h;
  }
  AudioWorld<> w;
};

TEST_F(ObjAudioHandler, NeverActivatedHasNoEmitter) {
  obj_audio_handler& h = make(false);
  w.run(2);
  EXPECT_EQ(h.emitter_object(), nullptr);
}

TEST_F(ObjAudioHandler, LoopsWhileActiveAndPlaysItsOneShots) {
  obj_audio_handler& h = make(false);
  h.game_object().set_active(true);
  // No frame has run: activation itself creates the emitter. It is a sibling of the object, under
  // the same parent and at the same local position, which is why it can outlast the object's
  // deactivation.
  engine::SceneObject* e = h.emitter_object();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->name, "audio_emitter");
  EXPECT_EQ(e->parent(), h.game_object().parent());
  EXPECT_EQ(e->local_position(), Vec3(1, 0, 2));
  auto* s = e->get_component<engine::AudioSource>();
  EXPECT_TRUE(s->playing());
  EXPECT_TRUE(s->loop);
  EXPECT_EQ(s->clip, AudioClipRef{"tone_2s"});
  EXPECT_EQ(s->volume, 0.6f);
  EXPECT_EQ(s->spatial_blend, 1.0f);
  ASSERT_EQ(s->one_shots().size(), 1u);
  EXPECT_EQ(s->one_shots()[0].clip->name, "tone_1s");
  // This lets the first one-shot run out, so the one counted after deactivation is the closing
  // sound alone.
  w.run(60);
  h.game_object().set_active(false);
  EXPECT_FALSE(s->playing());
  ASSERT_EQ(s->one_shots().size(), 1u);
  EXPECT_EQ(s->one_shots()[0].clip->name, "stereo");
  w.run(1);
  EXPECT_EQ(s->one_shots().size(), 1u) << "the emitter sounds on although the object is inactive";
  h.game_object().set_active(true);
  EXPECT_EQ(h.emitter_object(), e) << "one emitter for the object's life";
  EXPECT_TRUE(s->playing());
}

TEST_F(ObjAudioHandler, MaximumDistanceKeptAboveTheMinimum) {
  const struct { float min, max, expect; } cases[] = {{1.0f, 0.5f, 1.1f}, {1.0f, 0.95f, 0.95f}, {2.0f, 8.0f, 8.0f}};
  // A maximum of 0.5 under a minimum of 1 becomes the minimum plus 0.1. One of 0.95 is kept
  // although it lies slightly below the minimum, so a small shortfall is tolerated.
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.min << " / " << c.max);
    obj_audio_handler& h = make(false);
    h.emit_min_dist = c.min;
    h.emit_max_dist = c.max;
    h.game_object().set_active(true);
    auto* s = h.emitter_object()->get_component<engine::AudioSource>();
    EXPECT_EQ(s->min_distance, c.min);
    EXPECT_FLOAT_EQ(s->max_distance, c.expect);
  }
}

TEST_F(ObjAudioHandler, EmitterGoesWithItsOwner) {
  obj_audio_handler& h = make(true);
  // A reference can still be tested after the object dies, unlike a pointer. Being a sibling, the
  // emitter doesn't fall with the owner's subtree, so the handler has to remove it.
  const engine::ObjectRef e = h.emitter_object()->ref();
  w.world.destroy(h.game_object());
  w.run(2);
  EXPECT_FALSE(e);
}

}  // namespace
}  // namespace town::testing
