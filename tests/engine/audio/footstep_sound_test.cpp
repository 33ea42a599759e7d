// Footsteps follow the horizontal speed of the body they ride on: silent standing, in the air and
// while nothing moves the body, at the clip's own rate and the set volume at walking speed, quicker
// and louder running.
#include "engine/audio/footstep_sound.hpp"
#include "audio_fixture.hpp"
#include "engine/audio/register.hpp"
#include "engine/physics/colliders.hpp"
#include "engine/physics/physics.hpp"
#include "engine/physics/register.hpp"
#include "engine/services.hpp"

#include <cmath>

namespace audio_test {
namespace {

using namespace engine;

// Moves its body by a set velocity every frame, as a walking controller does, with gravity.
class Mover : public Component {
 public:
  static void describe(TypeBuilder<Mover>&) {}
  Vec3 velocity{0.0f};
  bool moving = true;
  void on_update() override {
    if (!moving) return;
    auto* body = game_object().get_component<CharacterController>();
    fall = body->is_grounded() ? -0.5f : fall - 10.0f * world().time.delta_time;
    body->move(Vec3(velocity.x, fall, velocity.z) * world().time.delta_time);
  }
  float fall = 0.0f;
};

class Footsteps : public ::testing::Test {
 protected:
  Footsteps() {
    register_physics_types();
    register_audio_types();
    register_type<Mover>("FootstepsTestMover");
    world.log.set_stderr(false);
    world.log.set_capture(true);
    install_services(world, {});
    world.singleton<Assets>().set_root(content.root());
    auto& ground = world.create_object("ground").add_component<BoxCollider>();
    ground.size = {200.0f, 1.0f, 200.0f};
    ground.game_object().set_position({0.0f, -0.5f, 0.0f});
  }
  // A walker standing at `height` above the ground, its feet a child with the footstep sound.
  AudioSource& walker(float height) {
    SceneObject& w = world.create_object("walker");
    w.set_position({0.0f, height + 1.0f, 0.0f});
    w.add_component<CharacterController>();
    mover = &w.add_component<Mover>();
    SceneObject& feet = world.create_object("feet", &w);
    auto& source = feet.add_component<AudioSource>();
    source.clip = {"tone_1s"};
    source.play_on_create = false;
    feet.add_component<FootstepSound>();
    return source;
  }
  void run(int frames) {
    for (int i = 0; i < frames; ++i) world.frame(0.02f);
  }

  ContentFolder content;
  World world;
  Mover* mover = nullptr;
};

struct SpeedCase {
  const char* name;
  float speed;
  bool playing;
  float pitch;
  float volume;
};

TEST_F(Footsteps, RateAndVolumeFollowTheHorizontalSpeed) {
  const SpeedCase cases[] = {
      {"standing", 0.0f, false, 1.0f, 1.0f},
      {"barely moving", 0.1f, false, 1.0f, 1.0f},
      {"strolling", 0.75f, true, 0.5f, 0.25f},
      {"walking", 3.0f, true, 1.0f, 0.5f},
      {"running", 9.0f, true, std::sqrt(3.0f), 0.5f * std::sqrt(3.0f)},
      {"faster than the rate can follow", 40.0f, true, 2.0f, 1.0f},
  };
  AudioSource& feet = walker(0.0f);
  run(5);  // settled on the ground
  for (const SpeedCase& c : cases) {
    SCOPED_TRACE(c.name);
    mover->velocity = {c.speed * 0.6f, 0.0f, c.speed * 0.8f};
    run(3);
    EXPECT_NEAR(world.find("feet")->get_component<FootstepSound>()->walking_speed(), c.speed, 0.02f);
    EXPECT_EQ(feet.playing(), c.playing);
    if (!c.playing) continue;
    EXPECT_NEAR(feet.pitch, c.pitch, 0.01f);
    EXPECT_NEAR(feet.volume, c.volume, 0.01f);
    EXPECT_TRUE(feet.loop);
  }
  EXPECT_TRUE(world.log.captured().empty());
}

TEST_F(Footsteps, SilentInTheAirAndWhileNothingMovesTheBody) {
  AudioSource& feet = walker(8.0f);
  mover->velocity = {3.0f, 0.0f, 0.0f};
  run(10);
  EXPECT_FALSE(feet.playing()) << "falling";
  run(60);
  EXPECT_TRUE(feet.playing()) << "landed and walking";
  const float time_before = feet.time();
  mover->moving = false;  // frozen: its last velocity is stale
  run(1);
  EXPECT_FALSE(feet.playing());
  mover->moving = true;
  run(1);
  EXPECT_TRUE(feet.playing());
  EXPECT_LT(feet.time(), time_before) << "steps start again from the first";
}

TEST_F(Footsteps, WithoutABodyOrASourceOneLine) {
  SceneObject& lone = world.create_object("lone");
  lone.add_component<AudioSource>().clip = {"tone_1s"};
  lone.add_component<FootstepSound>();
  world.create_object("deaf").add_component<FootstepSound>();
  run(2);
  EXPECT_EQ(world.log.captured(),
            (std::vector<std::string>{
                "FootstepSound on \"/lone\": no character body on its object or above to follow; it stays silent",
                "FootstepSound on \"/deaf\": no character body on its object or above to follow; it stays silent"}));
}

}  // namespace
}  // namespace audio_test
