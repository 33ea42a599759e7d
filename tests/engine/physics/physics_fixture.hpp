/*
 * Sets up the world that the physics tests share and offers helpers to place objects, add boxes
 * and advance time. SetUp registers the component types and points the probes at the fixture's
 * journal, so a derived SetUp calls it before adding components. Trigger messages from all probes
 * go to that one list in the order heard, while controller contacts stay with each probe.
 */
#pragma once
// A headless world with the physics service and a probe component that records what it hears.
#include "engine/assets/assets.hpp"
#include "engine/physics/character_controller.hpp"
#include "engine/physics/colliders.hpp"
#include "engine/physics/physics.hpp"
#include "engine/physics/register.hpp"
#include "engine/scene/scene_file.hpp"
#include "engine/scene/world.hpp"
#include "engine/services.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace physics_test {

using namespace engine;

// Records trigger messages as "self:message:other" and counts controller contacts.
class Probe : public Component {
 public:
  // Static, so every probe writes to the same list. It is not owned, and null means trigger
  // messages are dropped.
  static inline std::vector<std::string>* journal = nullptr;
  std::vector<ControllerHit> contacts;

  static void describe(TypeBuilder<Probe>& t) {
    t.handler<&Probe::entered>("on_body_entered")
        .handler<&Probe::stays>("on_body_stays")
        .handler<&Probe::left>("on_body_left");
  }
  void entered(ObjectRef other) { note("entered", other); }
  void stays(ObjectRef other) { note("stays", other); }
  void left(ObjectRef other) { note("left", other); }
  void on_controller_contact(const ControllerHit& hit) override { contacts.push_back(hit); }

 private:
  void note(const char* what, ObjectRef other) {
    // A message reads like "zone:entered:crate", or ends in "none" when the other object is gone.
    if (journal) journal->push_back(game_object().name + ":" + what + ":" + (other ? other->name : "none"));
  }
};

class PhysicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    register_physics_types();
    register_type<Probe>("PhysicsTestProbe");
    world.log.set_stderr(false);
    world.log.set_capture(true);
    Probe::journal = &journal;
  }
  // The static pointer outlives the fixture. The journal is also destroyed before the world, so it
  // must be detached first.
  void TearDown() override { Probe::journal = nullptr; }

  SceneObject& object(const std::string& name, Vec3 position, int layer = 0) {
    SceneObject& o = world.create_object(name);
    o.set_position(position);
    o.set_layer(layer);
    return o;
  }
  BoxCollider& box(const std::string& name, Vec3 position, Vec3 size, int layer = 0, bool trigger = false) {
    auto& c = object(name, position, layer).add_component<BoxCollider>();
    c.size = size;
    c.is_trigger = trigger;
    return c;
  }
  void step(int n = 1) {
    // Each frame is 0.02 s, so 50 steps make a second.
    for (int i = 0; i < n; ++i) world.frame(0.02f);
  }

  World world;
  // Initialised after world, which it needs. The pointer is used beyond the temporary it is read
  // from.
  PhysicsWorld& physics = *install_services(world, {}).physics;
  std::vector<std::string> journal;
};

}  // namespace physics_test
