#pragma once
// The Bullet dynamics side of the physics service, shared by its sources: a dispatcher that lets
// only moving bodies meet, a world whose steps touch only those bodies, and the record of a joint.
// Not for components outside engine/physics.
#include "engine/physics/body.hpp"

#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <memory>

namespace engine {

class Joint;

// Scenery, triggers and controllers never collide with one another through the dynamics step:
// triggers and controllers do their own tests, so a pair is worth a narrowphase only when one side
// is a dynamic body, its layers meet, and the two are not parts of the same object.
class DynamicsDispatcher : public btCollisionDispatcher {
 public:
  DynamicsDispatcher(btCollisionConfiguration* configuration, const std::array<std::uint32_t, 32>& layer_masks)
      : btCollisionDispatcher(configuration), layer_masks_(layer_masks) {}
  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override;
  bool needsResponse(const btCollisionObject* a, const btCollisionObject* b) override;

 private:
  const std::array<std::uint32_t, 32>& layer_masks_;
};

// Static scenery keeps the bounding boxes that placing it gave; a step refreshes only the boxes of
// dynamic and kinematic bodies, so its cost does not grow with the town's colliders.
class DynamicsWorld : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
  void updateAabbs() override;
};

// A joint between the bodies of two objects (or one object and the world), rebuilt whenever one of
// its bodies is.
struct JointRecord {
  Joint* owner = nullptr;
  int slot = -1;
  std::uint32_t body_a = 0;  // serials of the bodies it joins; 0 for none
  std::uint32_t body_b = 0;
  std::unique_ptr<btTypedConstraint> constraint;
};

// Whether the body is moved by the dynamics step rather than by its object.
inline bool is_dynamic(const btCollisionObject* o) {
  const btRigidBody* r = btRigidBody::upcast(o);
  return r && !r->isStaticOrKinematicObject();
}

}  // namespace engine
