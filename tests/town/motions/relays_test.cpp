/*
 * Checks the small components that pass time or messages on: one switches its own object off after
 * a delay, one forwards an animation event to the objects under a base object, and one answers it
 * with a burst of particles. Each test loads a scene from JSON text, then steps the clock or calls
 * send_msg by its interned name. Particle counts are read right after the call with no frame
 * between, so the burst has to happen inside the call itself.
 */
#include "town/motions/relays.hpp"
#include "engine/render/particles.hpp"
#include "tests/support/world_fixture.hpp"

namespace {

class RelaysTest : public testing_support::WorldTest {};

TEST_F(RelaysTest, AnObjectSwitchesItselfOffStrictlyAfterItsDelay) {
  load(R"({"objects": [{"name": "flash", "active": false, "components": [{"type": "timed_go_disable"}]}]})");
  frames(40, 0.25f);  // t = 10
  at("/flash").set_active(true);
  frames(8, 0.25f);  // t = 12
  EXPECT_TRUE(at("/flash").active_self());
  frames(1, 0.25f);
  EXPECT_FALSE(at("/flash").active_self());
}

// With a delay of 1, four frames reach the limit without passing it. Switching off and on restarts
// the count at t = 1, so the object survives until t = 2 and goes off at 2.25; without the restart
// it would go at 1.25.
TEST_F(RelaysTest, ReactivatingStartsAFullDelayAgain) {
  load(R"({"objects": [{"name": "flash", "components": [{"type": "timed_go_disable", "delay": 1}]}]})");
  frames(4, 0.25f);  // t = 1, the delay not yet passed
  at("/flash").set_active(false);
  at("/flash").set_active(true);
  frames(4, 0.25f);
  EXPECT_TRUE(at("/flash").active_self());
  frames(1, 0.25f);
  EXPECT_FALSE(at("/flash").active_self());
}

TEST_F(RelaysTest, AnEventReachesEveryEmitterUnderTheBaseObject) {
  load(R"({"objects": [{"name": "forge", "children": [
    {"name": "smith", "components": [{"type": "trig_msg_from_anim"}]},
    {"name": "sparks_a", "components": [{"type": "ParticleSystem", "lifetime": 5}, {"type": "particle_emit_on_message"}]},
    {"name": "pile", "children": [
      {"name": "sparks_b", "components": [{"type": "ParticleSystem", "lifetime": 5}, {"type": "particle_emit_on_message"}]}]}]},
    {"name": "elsewhere", "components": [{"type": "ParticleSystem", "lifetime": 5}, {"type": "particle_emit_on_message"}]}]})");
  frames(1);
  // The sender names no base, so its parent, the forge, serves as one: a sibling and a grandchild
  // of the forge burst, while an emitter outside it stays at 0.
  world->call(comp<town::trig_msg_from_anim>("/forge/smith"), engine::intern("send_msg"),
              engine::Value{std::string("x")});
  EXPECT_EQ(comp<engine::ParticleSystem>("/forge/sparks_a").live_count(), 15);
  EXPECT_EQ(comp<engine::ParticleSystem>("/forge/pile/sparks_b").live_count(), 15);
  EXPECT_EQ(comp<engine::ParticleSystem>("/elsewhere").live_count(), 0);
}

// A sender at the top level has no parent to fall back on, so its call reaches nobody, not even
// the other top-level objects. One with base_go reaches the object at that path, and the base
// itself receives the event, not just its children.
TEST_F(RelaysTest, AnExplicitBaseAndATopLevelSenderWithoutOne) {
  load(R"({"objects": [
    {"name": "alone", "components": [{"type": "trig_msg_from_anim"}]},
    {"name": "aimed", "components": [{"type": "trig_msg_from_anim", "base_go": "/target"}]},
    {"name": "target", "components": [{"type": "ParticleSystem", "lifetime": 5}, {"type": "particle_emit_on_message"}]}]})");
  frames(1);
  world->call(comp<town::trig_msg_from_anim>("/alone"), engine::intern("send_msg"), engine::Value{});
  EXPECT_EQ(comp<engine::ParticleSystem>("/target").live_count(), 0);
  world->call(comp<town::trig_msg_from_anim>("/aimed"), engine::intern("send_msg"), engine::Value{});
  EXPECT_EQ(comp<engine::ParticleSystem>("/target").live_count(), 15);
}

TEST_F(RelaysTest, ABurstWithoutAnEmitterLogsItsObjectOnce) {
  load(R"({"objects": [{"name": "anvil", "children": [
    {"name": "smith", "components": [{"type": "trig_msg_from_anim"}]},
    {"name": "no_sparks", "components": [{"type": "particle_emit_on_message"}]}]}]})");
  frames(1);
  for (int i = 0; i < 3; ++i) {
    world->call(comp<town::trig_msg_from_anim>("/anvil/smith"), engine::intern("send_msg"), engine::Value{});
  }
  EXPECT_EQ(world->log.count("particle_emit_on_message on \"/anvil/no_sparks\": no ParticleSystem on the object"), 1u);
}

}  // namespace
