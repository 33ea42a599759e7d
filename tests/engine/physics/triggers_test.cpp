/*
 * Checks which enter, stay and leave events a trigger and the body inside it receive. The fixture
 * puts a trigger box and a solid visitor in the world, both with a Probe, whose events end up as
 * lines in the shared journal. A test moves, disables or destroys something, runs step() and
 * compares what take() returns with the expected lines. Because take() empties the journal, a
 * comparison covers only what happened since the previous one, and the order of the lines counts
 * too.
 */
#include "physics_fixture.hpp"

#include "engine/physics/body.hpp"

namespace physics_test {
namespace {

// The zone is on layer 1 and spans -1 to 1 on each axis; the visitor, on layer 2, is half a unit
// wide. It starts at x = 5, well clear, and one step runs there, so a later overlap counts as
// entering.
class PhysicsTriggers : public PhysicsTest {
 protected:
  void SetUp() override {
    PhysicsTest::SetUp();
    box("zone", {0, 0, 0}, {2, 2, 2}, 1, true).game_object().add_component<Probe>();
    visitor = &box("visitor", {5, 0, 0}, {0.5f, 0.5f, 0.5f}, 2).game_object();
    visitor->add_component<Probe>();
    step();
  }
  std::vector<std::string> take() { return std::exchange(journal, {}); }

  SceneObject* visitor = nullptr;
};

using Lines = std::vector<std::string>;

TEST_F(PhysicsTriggers, EnterStayLeaveOnBothSides) {
  EXPECT_TRUE(take().empty());
  visitor->set_position({0.5f, 0, 0});
  step();
  EXPECT_EQ(take(), (Lines{"zone:entered:visitor", "visitor:entered:zone"}));
  // Two steps give two full rounds of stays, the trigger's line first in both.
  step(2);
  EXPECT_EQ(take(), (Lines{"zone:stays:visitor", "visitor:stays:zone", "zone:stays:visitor", "visitor:stays:zone"}));
  // The visitor's near face is at 1.1 - 0.25 = 0.85, still inside the zone's face at 1; at 1.3 it
  // is at 1.05.
  visitor->set_position({1.1f, 0, 0});  // still overlapping the edge
  step();
  EXPECT_EQ(take(), (Lines{"zone:stays:visitor", "visitor:stays:zone"}));
  visitor->set_position({1.3f, 0, 0});  // 5 cm clear
  step();
  EXPECT_EQ(take(), (Lines{"zone:left:visitor", "visitor:left:zone"}));
  step();
  EXPECT_TRUE(take().empty());
}

// One way for the visitor to vanish while inside the zone, with the lines expected over the two
// steps that follow.
struct Departure {
  const char* label;
  void (*act)(World&, SceneObject&);
  Lines expect;
};

TEST_F(PhysicsTriggers, RemovalInsideCountsAsLeaving) {
  // A deactivated visitor no longer hears its own leaving, and a destroyed one can only be
  // reported as none. With destruction at the frame's end the first step still sees it staying.
  const Departure cases[] = {
      {"collider disabled",
       [](World&, SceneObject& v) { v.get_component<BoxCollider>()->set_enabled(false); },
       {"zone:left:visitor", "visitor:left:zone"}},
      {"object deactivated", [](World&, SceneObject& v) { v.set_active(false); }, {"zone:left:visitor"}},
      {"object destroyed", [](World& w, SceneObject& v) { w.destroy_immediate(v); }, {"zone:left:none"}},
      {"destroyed at frame end",
       [](World& w, SceneObject& v) { w.destroy(v); },
       {"zone:stays:visitor", "visitor:stays:zone", "zone:left:none"}},
  };
  for (const Departure& c : cases) {
    SCOPED_TRACE(c.label);
    // A fresh visitor is needed each round, because the previous one was left disabled, inactive
    // or destroyed.
    visitor = &box("visitor", {5, 0, 0}, {0.5f, 0.5f, 0.5f}, 2).game_object();
    visitor->add_component<Probe>();
    visitor->set_position({0, 0, 0});
    step();
    ASSERT_EQ(take(), (Lines{"zone:entered:visitor", "visitor:entered:zone"}));
    c.act(world, *visitor);
    // The second step proves that leaving is reported once, and gives the deferred destruction
    // time to show.
    step(2);
    EXPECT_EQ(take(), c.expect);
  }
}

TEST_F(PhysicsTriggers, DisabledTriggerReleasesItsBodies) {
  visitor->set_position({0, 0, 0});
  step();
  take();
  world.find("zone")->get_component<BoxCollider>()->set_enabled(false);
  step();
  EXPECT_EQ(take(), (Lines{"zone:left:visitor", "visitor:left:zone"}));
}

TEST_F(PhysicsTriggers, LayerMatrixAndStaticPairs) {
  physics.set_layer_collision(1, 2, false);
  visitor->set_position({0, 0, 0});
  step();
  EXPECT_TRUE(take().empty());
  // The visitor is already inside when the layers may meet again, and it must count as entering
  // without having moved.
  physics.set_layer_collision(1, 2, true);
  step();
  EXPECT_EQ(take(), (Lines{"zone:entered:visitor", "visitor:entered:zone"}));
  // A collider that has never moved, placed in a trigger that has never moved, is scenery.
  box("floor", {0, -1, 0}, {10, 1, 10}).game_object().add_component<Probe>();
  // The floor spans y -1.5 to -0.5 and so does overlap the zone, yet its Probe must add no line.
  step();
  EXPECT_EQ(take(), (Lines{"zone:stays:visitor", "visitor:stays:zone"}));
}

// Only triggers read broadphase pairs, so solids overlapping solids must leave none behind: a
// dense town would otherwise have every step walk its scenery's pairs.
TEST_F(PhysicsTriggers, OnlyTriggersPair) {
  // The houses are 3 wide and 1 apart, so they overlap one another, and the cart and the walker
  // stand among them.
  for (int i = 0; i < 4; ++i) box("house", {20.0f + i, 0, 0}, {3, 3, 3});
  SceneObject& cart = box("cart", {21, 0, 0}, {2, 2, 2}).game_object();
  auto& cc = object("walker", {22, 0, 0}).add_component<CharacterController>();
  visitor->set_position({0.5f, 0, 0});
  for (int i = 0; i < 3; ++i) {
    cart.set_position({21.0f + 0.1f * i, 0, 0});
    cc.move({0, 0, 0.05f});
    step();
  }
  EXPECT_EQ(take().back(), "visitor:stays:zone");
  btOverlappingPairCache& pairs = *physics.bullet_world().getPairCache();
  // The one pair left must be the zone with the visitor, which the check on the trigger flags
  // confirms.
  ASSERT_EQ(pairs.getNumOverlappingPairs(), 1);
  const btBroadphasePair& pair = pairs.getOverlappingPairArray()[0];
  const Body* a = body_from(static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject));
  const Body* b = body_from(static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject));
  EXPECT_TRUE(a->trigger != b->trigger);
}

TEST_F(PhysicsTriggers, ControllerIsABody) {
  auto& cc = object("walker", {-4, 0, 0}, 3).add_component<CharacterController>();
  cc.game_object().add_component<Probe>();
  // Ends at the first journal line so that no stays follow. Twenty moves of 0.25 would bring the
  // walker from -4 to 1, so the zone cannot be missed.
  for (int i = 0; i < 20 && journal.empty(); ++i) {
    cc.move({0.25f, 0, 0});
    step();
  }
  EXPECT_EQ(take(), (Lines{"zone:entered:walker", "walker:entered:zone"}));
}

TEST_F(PhysicsTriggers, MeshTrigger) {
  Mesh quad;
  quad.vertices = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}};
  quad.triangles = {0, 1, 2, 0, 2, 3};
  world.singleton<Assets>().add_mesh("pad", quad);
  SceneObject& pad = object("pad", {10, 0, 0}, 1);
  auto& mc = pad.add_component<MeshCollider>();
  mc.mesh = "pad";
  mc.is_trigger = true;
  pad.add_component<Probe>();
  // The visitor reaches from y -0.15 to 0.35 across the diagonal shared by the two triangles;
  // touching both must still give one entry per side.
  visitor->set_position({10, 0.1f, 0});
  step();
  EXPECT_EQ(take(), (Lines{"pad:entered:visitor", "visitor:entered:pad"}));
}

}  // namespace
}  // namespace physics_test
