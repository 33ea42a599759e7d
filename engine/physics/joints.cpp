/*
 * Registers the joints' fields and passes enabling and disabling on to the physics service, which
 * makes the constraint at its next sync. Without that service a joint is plain data.
 */
#include "engine/physics/joints.hpp"

#include "engine/scene/field_codecs.hpp"
#include "engine/scene/world.hpp"

namespace engine {
namespace {

template <class T>
void describe_joint(TypeBuilder<T>& t) {
  // Both members belong to Joint, so the casts make them pointers to members of T.
  t.field("connected_body", static_cast<ObjectRef T::*>(&Joint::connected_body))
      .field("anchor", static_cast<Vec3 T::*>(&Joint::anchor));
}

}  // namespace

bool Joint::is_built() const {
  const PhysicsWorld* p = world().find_service<PhysicsWorld>();
  return p && p->joint_built(*this);
}

void Joint::on_enabled() {
  if (auto* p = world().find_service<PhysicsWorld>()) p->attach_joint(*this);
}

void Joint::on_disabled() {
  if (auto* p = world().find_service<PhysicsWorld>()) p->detach_joint(*this);
}

void HingeJoint::describe(TypeBuilder<HingeJoint>& t) {
  describe_joint(t);
  t.field("axis", &HingeJoint::axis);
}

void BallJoint::describe(TypeBuilder<BallJoint>& t) { describe_joint(t); }

void FixedJoint::describe(TypeBuilder<FixedJoint>& t) { describe_joint(t); }

}  // namespace engine
