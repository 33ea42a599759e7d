#pragma once
// The Bullet side of the physics service, shared by its sources.
#include "engine/physics/body.hpp"
#include "engine/physics/dynamics.hpp"
#include "engine/scene/names.hpp"

#include <memory>
#include <unordered_map>
#include <vector>

namespace engine {

struct TriggerEvent {
  NameId message;
  ObjectRef trigger;
  ObjectRef body;
};

// Bullet's default pools, 4096 contact manifolds and as many pair algorithms, are megabytes written
// through whenever a world is made (every test and fuzz run makes one); a town keeps far fewer pairs,
// solids pairing only with triggers, and past the pools Bullet allocates.
inline btDefaultCollisionConstructionInfo collision_pools() {
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = 1024;
  info.m_defaultMaxCollisionAlgorithmPoolSize = 1024;
  return info;
}

struct PhysicsWorld::Impl {
  btDefaultCollisionConfiguration configuration{collision_pools()};
  DynamicsDispatcher dispatcher;
  btDbvtBroadphase broadphase;
  btGhostPairCallback ghost_pairs;
  btSequentialImpulseConstraintSolver solver;
  DynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
  btSphereShape cast_sphere{1.0f};

  std::vector<std::unique_ptr<Body>> bodies;
  std::vector<int> free_slots;
  // The first of each object's bodies, chained through `next_on_holder`: a moved object is
  // re-placed without asking its components.
  std::unordered_map<ObjectRef, int> first_body;
  std::vector<int> pending;
  std::vector<int> triggers;
  std::vector<TriggerEvent> events;
  std::vector<TriggerContact> scratch;
  std::vector<btCollisionObject*> nearby;
  std::uint32_t next_serial = 1;
  // Dynamic and kinematic bodies, in the order they were built, and the joints between them.
  std::vector<int> rigid;
  std::vector<std::unique_ptr<JointRecord>> joints;
  std::vector<int> pending_joints;

  NameId entered = intern("on_body_entered");
  NameId stays = intern("on_body_stays");
  NameId left = intern("on_body_left");

  explicit Impl(const std::array<std::uint32_t, 32>& layer_masks) : dispatcher(&configuration, layer_masks) {
    broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghost_pairs);
    world.setGravity(btVector3(0.0f, -9.81f, 0.0f));
  }
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  // Bullet's world must let go of the objects before they are freed.
  ~Impl() {
    for (auto& j : joints) {
      if (j && j->constraint) world.removeConstraint(j->constraint.get());
    }
    for (auto& b : bodies) {
      if (b && b->object) world.removeCollisionObject(b->object.get());
    }
  }

  Body& at(int slot) { return *bodies[static_cast<std::size_t>(slot)]; }

  Body& allocate() {
    int slot;
    if (!free_slots.empty()) {
      slot = free_slots.back();
      free_slots.pop_back();
    } else {
      slot = static_cast<int>(bodies.size());
      bodies.push_back(std::make_unique<Body>());
    }
    Body& b = *bodies[static_cast<std::size_t>(slot)];
    b.slot = slot;
    b.serial = next_serial++;
    return b;
  }
};

}  // namespace engine
