// Walking into an audio zone made from a flat mesh: the looping sound appears at the listener, its
// volume follows the depth inside, and a loopback listener hears it louder deep inside.
#include "audio_world.hpp"
#include "engine/physics/character_controller.hpp"
#include "engine/physics/colliders.hpp"
#include "town/audio/AudioZoneEngine.hpp"

namespace town::testing {
namespace {

using engine::Vec3;

// A flat n × n grid of side `size` on the xz plane, its cells sharing their corners.
engine::Mesh flat_grid(int n, float size) {
  // The grid is centred on the origin and has (n + 1)² vertices, stored row by row along z. Vertex
  // (i, j) therefore has index i * (n + 1) + j. With n = 4 and size 20 that is 25 vertices
  // spanning -10 to 10.
  engine::Mesh m;
  for (int i = 0; i <= n; ++i) {
    for (int j = 0; j <= n; ++j) m.vertices.push_back({size * (i / float(n) - 0.5f), 0, size * (j / float(n) - 0.5f)});
  }
  const auto at = [n](int i, int j) { return static_cast<std::uint32_t>(i * (n + 1) + j); };
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      // Both triangles of a cell share the diagonal and are wound so that their normals point up
      // the y axis. Using the same indices for neighbouring cells leaves an edge with a single
      // triangle only on the outer rim.
      m.triangles.insert(m.triangles.end(),
                         {at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i, j), at(i + 1, j + 1), at(i + 1, j)});
    }
  }
  return m;
}

class AudioZoneWalk : public ::testing::Test {
 protected:
  // The mesh is registered before the collider names it, and the observer starts at x = 30, well
  // outside the zone's half-width of 10, so the two frames at the end settle the world in silence.
  AudioZoneWalk() : w(engine::OpenAlAudio::Loopback{22050}) {
    w.world.add_service<engine::PhysicsWorld>();
    w.world.singleton<engine::Assets>().add_mesh("zone_grid", flat_grid(4, 20.0f));
    engine::SceneObject& zone_object = w.world.create_object("sea_zone");
    zone_object.set_position({0, 1, 0});
    auto& trigger = zone_object.add_component<engine::MeshCollider>();
    trigger.mesh = "zone_grid";
    trigger.is_trigger = true;
    zone = &zone_object.add_component<AudioZoneEngine>();
    zone->clip = {"tone_1s"};
    zone->sound_variation_speed = 2.0f;
    observer = &w.world.create_object("observer");
    observer->set_position({30, 0.95f, 0});
    observer->add_component<engine::CharacterController>();
    w.camera->set_parent(observer, false);
    w.camera->set_local_position({0, 0.7f, 0});
    w.run(2);
  }
  // The first reading is thrown away, so the returned level comes from a second one, taken after
  // any change the test has just made.
  float heard() {
    audio_test::heard(w.audio);
    return audio_test::heard(w.audio);
  }
  std::size_t emitters() {
    std::size_t n = 0;
    w.world.for_each_object([&](engine::SceneObject& o) { n += o.name == "AmbientZoneAudioClip"; });
    return n;
  }

  AudioWorld<engine::OpenAlAudio> w;
  AudioZoneEngine* zone = nullptr;
  engine::SceneObject* observer = nullptr;
};

TEST_F(AudioZoneWalk, VolumeFollowsTheDepthAndEndsOnLeaving) {
  // Four sides of four cells each give 16 border edges; inner edges and diagonals don't count.
  ASSERT_EQ(zone->border_edge.size(), 16u);
  EXPECT_EQ(emitters(), 0u);
  EXPECT_LT(heard(), 1e-5f);

  observer->set_position({9.0f, 0.95f, 0});  // 1 unit inside: squared 1, a tenth of the full volume
  w.run(200);
  ASSERT_EQ(emitters(), 1u);
  engine::AudioSource* s = zone->source();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(zone->emitter()->parent(), w.camera);
  EXPECT_NEAR(zone->target_volume(), 0.1f, 1e-5f);
  EXPECT_NEAR(s->volume, 0.1f, 1e-3f);
  const float near_border = heard();

  observer->set_position({0, 0.95f, 0});
  w.run(200);
  // The centre is 10 units from each side. Squared that is 100, far beyond what full volume needs,
  // so the target stops at exactly 1.
  EXPECT_EQ(zone->target_volume(), 1.0f);
  EXPECT_NEAR(s->volume, 1.0f, 1e-3f);
  const float deep = heard();
  EXPECT_GT(near_border, 1e-3f);
  EXPECT_NEAR(deep / near_border, 10.0f, 0.5f);

  observer->set_position({30, 0.95f, 0});
  // Two frames suffice because leaving removes the emitter without a fade; s must not be read from
  // here on.
  w.run(2);
  EXPECT_EQ(emitters(), 0u);
  EXPECT_EQ(zone->source(), nullptr);
  EXPECT_LT(heard(), 1e-5f);
}

TEST_F(AudioZoneWalk, VolumeRisesStepByStepAfterEntering) {
  observer->set_position({0, 0.95f, 0});
  w.run(1);
  engine::AudioSource* s = zone->source();
  ASSERT_NE(s, nullptr);
  float last = s->volume;
  float first_heard = heard();
  for (int i = 0; i < 5; ++i) {
    // The volume has to be still climbing after 51 frames, so a faster approach to the target
    // would break this loop.
    w.run(10);
    EXPECT_GT(s->volume, last);
    last = s->volume;
  }
  EXPECT_GT(heard(), 2.0f * first_heard);
}

}  // namespace
}  // namespace town::testing
