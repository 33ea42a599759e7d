/*
 * Checks particle emission, ageing, pool limits and blend choice without drawing anything. Tests
 * build one object from a scene text with build(), advance it with frames(), and read the live
 * count, the particles or the log. Unless a test says otherwise, a frame lasts 0.02 s.
 */
#include "engine/render/particles.hpp"
#include "tests/support/world_fixture.hpp"

namespace {

using engine::ParticleSystem;

class ParticlesTest : public testing_support::WorldTest {
 protected:
  // The fields are spliced in right after the type, so a non-empty text must begin with a comma.
  // The object stands at (1, 2, 3).
  ParticleSystem& build(const std::string& fields) {
    load(R"({"objects": [{"name": "forge", "position": [1, 2, 3], "components": [{"type": "ParticleSystem")" + fields +
         "}]}]}");
    return comp<ParticleSystem>("/forge");
  }
};

TEST_F(ParticlesTest, EmittedParticlesLiveTheirLifetimeAndThePoolCapsThem) {
  auto& p = build(R"(, "lifetime": 0.5, "max_particles": 20)");
  frames(1);
  p.emit(15);
  EXPECT_EQ(p.live_count(), 15);
  p.emit(15);
  EXPECT_EQ(p.live_count(), 20);
  frames(24);  // 0.48 s
  EXPECT_EQ(p.live_count(), 20);
  // Two more frames make 0.52 s, just past the lifetime of 0.5 s.
  frames(2);
  EXPECT_EQ(p.live_count(), 0);
}

TEST_F(ParticlesTest, ARateEmitsContinuouslyAndABurstAtTheStart) {
  auto& p = build(R"(, "rate": 10, "burst": 4, "lifetime": 100)");
  // A rate of 10 over 0.1 s gives one particle on top of the burst of 4. Nine more frames add
  // nine, and the long lifetime lets none expire.
  frames(1, 0.1f);  // the burst, and one from the rate
  EXPECT_EQ(p.live_count(), 5);
  frames(9, 0.1f);
  EXPECT_EQ(p.live_count(), 14);
}

TEST_F(ParticlesTest, ParticlesStartAtTheObjectAndFallUnderGravity) {
  auto& p = build(R"(, "lifetime": 10, "speed": 2, "spread": 0, "gravity": [0, -10, 0])");
  frames(1);
  p.emit(1);
  // A reference into the pool, so it follows the same particle through the frames below. After 0.2
  // s gravity of -10 has used up the upward speed of 2.
  const engine::Particle& q = p.particles()[0];
  EXPECT_EQ(q.position, engine::Vec3(1, 2, 3));
  EXPECT_EQ(q.velocity, engine::Vec3(0, 2, 0));
  frames(10);
  EXPECT_NEAR(q.velocity.y, 0.0f, 1e-4f);
  EXPECT_GT(q.position.y, 2.0f);
}

TEST_F(ParticlesTest, SizeAndColourFollowTheAge) {
  auto& p = build(R"(, "lifetime": 1, "start_size": 1, "end_size": 0, "start_color": [1, 0, 0, 1],
                     "end_color": [0, 0, 1, 0])");
  // Built by hand at a quarter of its life, so size and colour are tested without emission: 1
  // fading to 0 gives 0.75, and blue has risen to 0.25.
  engine::Particle q;
  q.lifetime = 1.0f;
  q.age = 0.25f;
  EXPECT_FLOAT_EQ(p.size_of(q), 0.75f);
  EXPECT_EQ(p.color_of(q), engine::Vec4(0.75f, 0, 0.25f, 0.75f));
}

// A debt of particles beyond int fills the pool rather than being converted to a count int cannot hold.
TEST_F(ParticlesTest, ARateBeyondIntFillsThePoolInOneFrame) {
  // At 3.4e38 a second, a single frame of 0.02 s already owes about 6.8e36 particles.
  for (const char* rate : {"3e9", "3.4e38"}) {
    SCOPED_TRACE(rate);
    reset();
    auto& p = build(std::string(R"(, "lifetime": 100, "max_particles": 30, "rate": )") + rate);
    frames(1);
    EXPECT_EQ(p.live_count(), 30);
    frames(3);
    EXPECT_EQ(p.live_count(), 30);
  }
}

TEST_F(ParticlesTest, APoolOutsideItsBoundsIsBroughtBackWithALine) {
  auto& p = build(R"(, "max_particles": 1000000)");
  frames(1);
  EXPECT_EQ(p.max_particles, engine::max_particles_per_system);
  EXPECT_EQ(world->log.count("ParticleSystem on \"/forge\": max_particles 1000000 is outside 0 to 10000"), 1u);
  // Asking for more than the corrected bound must fill the pool and stop there.
  p.emit(20000);
  EXPECT_EQ(p.live_count(), engine::max_particles_per_system);
}

TEST_F(ParticlesTest, TheBlendPicksTheShaderAndAnUnknownOneStaysAdditiveWithALine) {
  const struct {
    const char* blend;
    const char* shader;
    bool alpha;
    std::size_t lines;
  } cases[] = {
      {"additive", "particles", false, 0}, {"alpha", "particles_alpha", true, 0}, {"smoky", "particles", false, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.blend);
    reset();
    // The closing quote of the blend's name is appended here, as the raw string ends just after
    // the opening one.
    auto& p = build(std::string(R"(, "blend": ")") + c.blend + "\"");
    frames(1);
    EXPECT_EQ(p.material()->shader, c.shader);
    EXPECT_EQ(p.alpha_blended(), c.alpha);
    EXPECT_EQ(world->log.count("ParticleSystem on \"/forge\": blend \"smoky\" is neither \"additive\" nor \"alpha\"; "
                               "additive kept"),
              c.lines);
  }
}

TEST_F(ParticlesTest, ASteadyStreamAllocatesNothingOnceThePoolExists) {
  auto& p = build(R"(, "rate": 100, "lifetime": 0.3, "max_particles": 50)");
  // 0.6 s is twice the lifetime, so particles are already being replaced: about 30 are alive at
  // once, below the cap of 50. A reallocation would show as a changed data pointer.
  frames(30);
  const engine::Particle* pool = p.particles().data();
  frames(100);
  EXPECT_EQ(p.particles().data(), pool);
  EXPECT_GT(p.live_count(), 0);
}

}  // namespace
