/*
 * Tests an ambient sound zone from its geometry up to its sound. Border edges are first extracted
 * from triangle lists, then the nearest border point and its squared distance are computed, and
 * that distance sets a target volume. The zone tests drive the body callbacks by hand: entering
 * makes an emitter and starts a repeating task that refreshes the target, each stay moves the
 * volume towards it, and leaving ends both. The last tests let the zone build its border from a
 * mesh trigger, or report why it cannot.
 */
#include "town/audio/AudioZoneEngine.hpp"

#include "audio_world.hpp"
#include "engine/assets/primitives.hpp"
#include "engine/physics/colliders.hpp"

#include <random>

namespace town::testing {
namespace {

using engine::Vec3;
using engine::Vec4;
using Edges = std::vector<std::pair<int, int>>;

// Turns edges into pairs that gtest can compare and print. Direction and order are kept, so a test
// fails on a flipped or reordered edge too.
Edges pairs(const std::vector<edge>& edges) {
  Edges out;
  for (edge e : edges) out.emplace_back(e.a, e.b);
  return out;
}

// `triangles` holds three vertex indices per triangle; `border` lists the expected edges in the
// order and direction in which the triangles run through them.
struct BorderCase {
  const char* name;
  std::vector<std::uint32_t> triangles;
  Edges border;
};

class BorderExtraction : public ::testing::TestWithParam<BorderCase> {};

// Both implementations are held to the same written answer, so the scan can then serve as the
// reference for random meshes.
TEST_P(BorderExtraction, HashAndScanGiveTheBorderInOrder) {
  const BorderCase& c = GetParam();
  EXPECT_EQ(pairs(border_edges_by_scan(c.triangles)), c.border);
  EXPECT_EQ(pairs(border_edges(c.triangles)), c.border);
}

// An edge is border when just one triangle uses it, in either direction. In the quad, 2-0 and 0-2
// are the same edge and both go, leaving four. The edge 0-1 of three triangles goes entirely, so
// an odd count does not bring it back. The name function gives each case a readable test name.
INSTANTIATE_TEST_SUITE_P(
    Meshes, BorderExtraction,
    ::testing::Values(BorderCase{"single_triangle", {0, 1, 2}, {{0, 1}, {1, 2}, {2, 0}}},
                      BorderCase{"quad", {0, 1, 2, 0, 2, 3}, {{0, 1}, {1, 2}, {2, 3}, {3, 0}}},
                      BorderCase{"reversed_shared_edge", {3, 7, 1, 7, 3, 2}, {{7, 1}, {1, 3}, {3, 2}, {2, 7}}},
                      BorderCase{"closed_tetrahedron", {0, 1, 2, 0, 3, 1, 1, 3, 2, 2, 3, 0}, {}},
                      BorderCase{"edge_of_three_triangles",
                                 {0, 1, 2, 1, 0, 3, 0, 1, 4},
                                 {{1, 2}, {2, 0}, {0, 3}, {3, 1}, {1, 4}, {4, 0}}},
                      BorderCase{"empty", {}, {}}),
    [](const ::testing::TestParamInfo<BorderCase>& i) { return std::string(i.param.name); });

TEST(BorderExtractionRandom, HashMatchesScanOnRandomMeshes) {
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    // Only 5 to 13 vertices for 7 to 46 triangles, so edges are often shared by several triangles
    // and a triangle may repeat a vertex, which the written cases do not cover.
    std::uniform_int_distribution<std::uint32_t> vertex(0, 4 + seed % 9);
    std::vector<std::uint32_t> tris;
    for (int t = 0; t < 6 + static_cast<int>(seed); ++t) {
      for (int k = 0; k < 3; ++k) tris.push_back(vertex(rng));
    }
    EXPECT_EQ(pairs(border_edges(tris)), pairs(border_edges_by_scan(tris)));
  }
}

// The result packs the closest point in xyz and the squared distance in w: (-2, 0, 1) is nearest
// to A, giving 4 + 1 = 5. The last row has A equal to B, where projecting onto the segment would
// divide by zero; the answer is that point itself.
TEST(AudioZoneGeometry, PointToSegment) {
  const struct {
    const char* name;
    Vec3 p, a, b;
    Vec4 expect;
  } cases[] = {
      {"before A", {-2, 0, 1}, {0, 0, 0}, {4, 0, 0}, {0, 0, 0, 5}},
      {"beyond B", {6, 0, 0}, {0, 0, 0}, {4, 0, 0}, {4, 0, 0, 4}},
      {"over the middle", {1, 0, 3}, {0, 0, 0}, {4, 0, 0}, {1, 0, 0, 9}},
      {"exactly at B", {4, 0, 0}, {0, 0, 0}, {4, 0, 0}, {4, 0, 0, 0}},
      {"point segment", {1, 1, 0}, {2, 0, 0}, {2, 0, 0}, {2, 0, 0, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(find_dist_point_segment(c.p, c.a, c.b), c.expect);
  }
}

// The origin is 1 away from both segments and the first is returned, so a later segment has to be
// strictly nearer to replace it.
TEST(AudioZoneGeometry, ClosestPointTiesGoToTheEarlierSegment) {
  const std::vector<Vector3Edge> border{{{-1, 0, 1}, {1, 0, 1}}, {{-1, 0, -1}, {1, 0, -1}}};
  EXPECT_EQ(closest_point_of(border, {0, 0, 0}), Vec4(0, 0, 1, 1));
  EXPECT_EQ(closest_point_of(border, {0, 0, -0.5f}), Vec4(0, 0, -1, 0.25f));
  // With no border the squared distance is 0, which the volume law turns into silence.
  EXPECT_EQ(closest_point_of({}, {5, 5, 5}), Vec4(0.0f));
  // This segment's squared distance is 1e10, above the starting best of 9999999, so it never
  // replaces it and the starting value comes back with a zero point.
  const std::vector<Vector3Edge> remote{{{1e5f, 0, 0}, {1e5f, 0, 1}}};
  EXPECT_EQ(closest_point_of(remote, {0, 0, 0}), Vec4(0, 0, 0, 9999999.0f));
}

// Gives each test a zone at the origin with a clip and a hand-made border. The world owns the zone
// and its object; the pointers here only borrow them.
class AudioZone : public ::testing::Test {
 protected:
  AudioZone() {
    zone_object = &w.world.create_object("zone");
    zone = &zone_object->add_component<AudioZoneEngine>();
    zone->clip = {"tone_1s"};
    // One long line along the x axis, so for a camera near the middle the squared distance is
    // simply z squared.
    zone->border_edge = {{{-100, 0, 0}, {100, 0, 0}}};
  }
  void camera_at(Vec3 p) { w.camera->set_position(p); }

  AudioWorld<> w;
  engine::SceneObject* zone_object;
  AudioZoneEngine* zone;
};

// The volume is the squared distance divided by 10, capped at 1 and scaled by max_volume:
// 1.58113883 squared is 2.5, which gives 0.25, or 0.125 at half the maximum. The camera's height
// is replaced by the zone's, otherwise a camera 40 up would be at full volume.
TEST_F(AudioZone, VolumeLawUsesTheSquaredDistanceAtTheZoneHeight) {
  const struct {
    const char* name;
    Vec3 camera;
    float volume;
  } cases[] = {
      {"on the border", {3, 0, 0}, 0.0f},
      {"squared 2.5", {0, 0, 1.58113883f}, 0.25f},
      {"squared 2.5, camera high", {0, 40, 1.58113883f}, 0.25f},
      {"squared 10", {0, 0, 3.16227766f}, 1.0f},
      {"deep inside", {0, 0, 9}, 1.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    camera_at(c.camera);
    zone->update_target();
    EXPECT_NEAR(zone->target_volume(), c.volume, 1e-5f);
  }
  zone->max_volume = 0.5f;
  camera_at({0, 0, 1.58113883f});
  zone->update_target();
  EXPECT_NEAR(zone->target_volume(), 0.125f, 1e-5f);
}

// No frame is run here, so each volume change comes from one on_body_stays call. A call closes a
// fixed share of the gap to the target, 0.02 by default: 0, then 0.02, then 0.0396. Being a child
// of the camera with no spatial blend, the emitter sounds the same wherever the listener goes.
TEST_F(AudioZone, EntryMakesASilentLoopAtTheListenerThatApproachesTheTarget) {
  camera_at({0, 0, 5});
  zone->on_body_entered({});
  engine::SceneObject* go = zone->emitter();
  ASSERT_NE(go, nullptr);
  EXPECT_EQ(go->name, "AmbientZoneAudioClip");
  EXPECT_EQ(go->parent(), w.camera);
  EXPECT_EQ(go->local_position(), Vec3(0.0f));
  engine::AudioSource* s = zone->source();
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->loop);
  EXPECT_TRUE(s->playing());
  EXPECT_EQ(s->volume, 0.0f);
  EXPECT_EQ(s->spatial_blend, 0.0f);
  EXPECT_EQ(zone->target_volume(), 1.0f) << "the first step of the task runs at once";
  zone->on_body_stays({});
  EXPECT_NEAR(s->volume, 0.02f, 1e-6f);
  zone->on_body_stays({});
  EXPECT_NEAR(s->volume, 0.02f + 0.98f * 0.02f, 1e-6f);
  zone->sound_variation_speed = 50.0f;
  zone->on_body_stays({});
  EXPECT_EQ(s->volume, 1.0f) << "rate × step ≥ 1 sets the target in one step";
}

TEST_F(AudioZone, LeavingEndsTheSoundAtOnceAndStopsTheTask) {
  camera_at({0, 0, 5});
  zone->on_body_entered({});
  // Both are fetched before leaving, since emitter() is null afterwards. The source can still be
  // asked whether it plays because its object goes only with the next frame.
  const engine::ObjectRef go = zone->emitter()->ref();
  engine::AudioSource* s = zone->source();
  zone->on_body_left({});
  EXPECT_FALSE(s->playing());
  EXPECT_EQ(zone->emitter(), nullptr);
  w.run(1);
  EXPECT_FALSE(go);
  // On the border a further step would set the target to 0. The 2 s that follow are well beyond
  // the 0.75 s wait of a middling draw, so a task still running would show.
  camera_at({0, 0, 0});
  w.run(100);
  EXPECT_EQ(zone->target_volume(), 1.0f) << "no step of the volume law after leaving";
}

TEST_F(AudioZone, TaskStepsAfterItsRandomWait) {
  w.world.random.script({0.5f});  // a wait of 0.75 s
  camera_at({0, 0, 5});
  zone->on_body_entered({});
  // Moved after the entry's immediate step, so the target stays at 1 until the task wakes. That
  // lies between 36 frames (0.72 s) and 39 frames (0.78 s).
  camera_at({0, 0, 0});
  w.run(36);  // 0.72 s
  EXPECT_EQ(zone->target_volume(), 1.0f);
  w.run(3);
  EXPECT_EQ(zone->target_volume(), 0.0f);
}

TEST_F(AudioZone, SecondEntryReplacesTheEmitter) {
  zone->on_body_entered({});
  const engine::ObjectRef first = zone->emitter()->ref();
  zone->on_body_entered({});
  // Gives the replaced emitter the frame it needs to disappear; the count by name then shows that
  // no second loop is left playing.
  w.run(1);
  EXPECT_FALSE(first);
  std::size_t emitters = 0;
  w.world.for_each_object([&](engine::SceneObject& o) { emitters += o.name == "AmbientZoneAudioClip"; });
  EXPECT_EQ(emitters, 1u);
}

TEST_F(AudioZone, BorderInWorldSpaceFromTheMeshTrigger) {
  engine::Mesh m;
  m.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {5, 5, 5}};
  // If the bad triangle were counted, it would share edge 0-1 with the good one and remove it from
  // the border; skipped whole, it leaves the three edges expected below.
  m.triangles = {0, 1, 2, 0, 1, 9};  // the second triangle names a vertex that does not exist
  w.world.singleton<engine::Assets>().add_mesh("tri", m);
  engine::SceneObject& o = w.world.create_object("meshed");
  o.set_position({10, 2, 0});
  o.set_rotation(glm::angleAxis(glm::radians(90.0f), Vec3(0, 1, 0)));
  o.set_local_scale({2, 2, 2});
  // The mesh and trigger flag are set after the component is added, so the border can be checked
  // only once a frame has let the zone read them.
  auto& trigger = o.add_component<engine::MeshCollider>();
  trigger.mesh = "tri";
  trigger.is_trigger = true;
  auto& z = o.add_component<AudioZoneEngine>();
  w.run(1);
  ASSERT_EQ(z.border_edge.size(), 3u);
  auto near = [](Vec3 a, Vec3 b) { return glm::length(a - b) < 1e-5f; };
  // (1, 0, 0) scaled to (2, 0, 0) and turned a quarter about y goes to (0, 0, -2).
  EXPECT_TRUE(near(z.border_edge[0].a, {10, 2, 0}));
  EXPECT_TRUE(near(z.border_edge[0].b, {10, 2, -2}));
  // Likewise (0, 0, 1) becomes (0, 0, 2), turns to (2, 0, 0) and lands at (12, 2, 0) with the
  // object's position.
  EXPECT_TRUE(near(z.border_edge[1].b, {12, 2, 0}));
}

TEST_F(AudioZone, ZoneWithoutMeshTriggerStaysSilent) {
  engine::SceneObject& o = w.world.create_object("bare");
  auto& z = o.add_component<AudioZoneEngine>();
  w.run(1);
  EXPECT_TRUE(z.border_edge.empty());
  // Far out on purpose: with any border near the zone this camera would get full volume, so 0 can
  // only come from the empty border.
  camera_at({50, 0, 50});
  z.update_target();
  EXPECT_EQ(z.target_volume(), 0.0f);
}

TEST_F(AudioZone, ZoneWithoutAMeshTriggerSaysWhyOnce) {
  // A valid mesh, so that in the solid_collider row the missing trigger flag is the only thing
  // wrong.
  w.world.singleton<engine::Assets>().add_mesh("flat", engine::make_plane(1.0f, 1));
  const struct {
    const char* object;
    bool collider;
    bool trigger;
    const char* mesh;
    const char* why;
  } cases[] = {
      {"no_collider", false, false, "", "no trigger MeshCollider on its object"},
      {"solid_collider", true, false, "flat", "no trigger MeshCollider on its object"},
      {"trigger_without_mesh", true, true, "", "its trigger MeshCollider names no mesh"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.object);
    engine::SceneObject& o = w.world.create_object(c.object);
    if (c.collider) {
      auto& collider = o.add_component<engine::MeshCollider>();
      collider.is_trigger = c.trigger;
      collider.mesh = c.mesh;
    }
    o.add_component<AudioZoneEngine>();
    // Three frames, to show that the line is not repeated each frame. Zones of earlier rows stay
    // in the same world, but each line names its own object, so the counts do not mix.
    w.run(3);
    EXPECT_EQ(w.world.log.count(fmt::format("AudioZoneEngine on \"/{}\": {}; it stays silent", c.object, c.why)), 1u);
  }
}

}  // namespace
}  // namespace town::testing
