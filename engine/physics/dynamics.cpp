// The dynamics step of the physics service: rigid bodies built from colliders, the step that moves
// them and writes their poses back to their objects, and the joints between them.
#include "engine/physics/dynamics.hpp"

#include "engine/physics/impl.hpp"
#include "engine/physics/joints.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/scene/world.hpp"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Bullet takes a mass of 0 to mean a body that does not move, so a dynamic body gets at least this
// much.
constexpr float min_mass = 1.0e-3f;

const char* joint_type(JointKind kind) {
  switch (kind) {
    case JointKind::hinge: return "HingeJoint";
    case JointKind::ball: return "BallJoint";
    case JointKind::fixed: return "FixedJoint";
  }
  return "Joint";
}

}  // namespace

bool DynamicsDispatcher::needsCollision(const btCollisionObject* a, const btCollisionObject* b) {
  // The cheapest test comes first and turns away pairs in which neither side is moved by the step.
  if (!is_dynamic(a) && !is_dynamic(b)) return false;
  const Body* x = body_from(a);
  const Body* y = body_from(b);
  if (!x || !y || !x->owner || !y->owner || x->trigger || y->trigger || x->holder == y->holder) return false;
  const int la = x->owner->game_object().layer();
  const int lb = y->owner->game_object().layer();
  // For layers 3 and 5 this reads bit 5 of entry 3. One direction is enough, as
  // set_layer_collision writes both.
  if (!((layer_masks_[static_cast<std::size_t>(la)] >> lb) & 1u)) return false;
  // Bullet's own test still has a say: it refuses pairs linked by a constraint that was added with
  // collisions between its bodies off.
  return btCollisionDispatcher::needsCollision(a, b);
}

bool DynamicsDispatcher::needsResponse(const btCollisionObject* a, const btCollisionObject* b) {
  return needsCollision(a, b) && btCollisionDispatcher::needsResponse(a, b);
}

void DynamicsWorld::updateAabbs() {
  // Whatever is not in this list gets its box refreshed by place(), so scenery that moves must go
  // through there.
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) updateSingleAabb(m_nonStaticRigidBodies[i]);
}

std::size_t PhysicsWorld::rigid_body_count() const { return impl_->rigid.size(); }

btRigidBody* PhysicsWorld::rigid_of(const SceneObject& o) const {
  auto first = impl_->first_body.find(o.ref());
  if (first == impl_->first_body.end()) return nullptr;
  // An object has at most one rigid body, since build() makes one only when this walk finds none.
  for (int slot = first->second; slot >= 0; slot = impl_->at(slot).next_on_holder) {
    if (btRigidBody* r = impl_->at(slot).rigid) return r;
  }
  return nullptr;
}

void PhysicsWorld::refresh_object(SceneObject& o) {
  auto first = impl_->first_body.find(o.ref());
  if (first == impl_->first_body.end()) return;
  for (int slot = first->second; slot >= 0; slot = impl_->at(slot).next_on_holder) {
    Body& b = impl_->at(slot);
    // A body that is not built is already waiting in the pending list, and queueing it again would
    // list it twice.
    if (!b.built) continue;
    // Releasing leaves the chain through next_on_holder intact, so the walk can go on.
    release(b);
    impl_->pending.push_back(slot);
  }
}

bool PhysicsWorld::build_rigid(Body& b, const Rigidbody& rb) {
  SceneObject& o = b.owner->game_object();
  btCollisionShape* shape = b.shape.shape.get();
  const bool kinematic = rb.is_kinematic;
  // A concave shape is accepted for a kinematic body only. On false, build() goes on to make a
  // plain collision object, so the collider still blocks others.
  if (!kinematic && !shape->isConvex()) {
    world_->log.linef("Rigidbody on \"{}\": a mesh or terrain collider cannot be moved by physics; it stays still",
                      o.path());
    return false;
  }
  const float mass = kinematic ? 0.0f : std::max(rb.mass, min_mass);
  btVector3 inertia(0.0f, 0.0f, 0.0f);
  if (!kinematic) shape->calculateLocalInertia(mass, inertia);
  // There is no motion state: place() writes the pose straight into the body and write_back()
  // reads it from there.
  btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
  info.m_linearDamping = std::clamp(rb.linear_damping, 0.0f, 1.0f);
  info.m_angularDamping = std::clamp(rb.angular_damping, 0.0f, 1.0f);
  info.m_friction = std::max(rb.friction, 0.0f);
  auto body = std::make_unique<btRigidBody>(info);
  // The Body is held by a unique_ptr, so this address stays good when the list of bodies grows.
  body->setUserPointer(&b);
  if (kinematic) body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
  // The flag has to be set before addRigidBody, which gives the world's gravity to dynamic bodies
  // without it.
  if (!rb.use_gravity) body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
  // place() computes the offset that write_back() needs only when b.rigid is set, so this comes
  // before it.
  b.rigid = body.get();
  b.object = std::move(body);
  b.kinematic = true;
  place(b);
  // place() leaves a kinematic body's previous pose alone, but a new body has none. Without this
  // line the first step would take the way from the origin as motion: a body at x = 10 with a step
  // of 0.02 would seem to move at 500 units per second.
  b.rigid->setInterpolationWorldTransform(b.rigid->getWorldTransform());
  // Scenery's mask takes the default group but not the kinematic one, so a kinematic body makes no
  // broadphase pairs with scenery.
  const int group = kinematic ? btBroadphaseProxy::KinematicFilter : btBroadphaseProxy::DefaultFilter;
  impl_->world.addRigidBody(b.rigid, group, btBroadphaseProxy::AllFilter);
  if (!rb.use_gravity) b.rigid->setGravity(btVector3(0.0f, 0.0f, 0.0f));
  // Bodies held by joints to a moving hitch must not fall asleep while it moves them.
  b.rigid->setActivationState(DISABLE_DEACTIVATION);
  impl_->rigid.push_back(b.slot);
  changed_ = true;
  wake_joints(b);
  return true;
}

void PhysicsWorld::step_dynamics(float dt) {
  // Written as a negation so that a NaN step is turned away too.
  if (impl_->rigid.empty() || !(dt > 0.0f)) return;
  // With 0 substeps Bullet makes one step of exactly dt, without saving up time or interpolating
  // poses.
  impl_->world.stepSimulation(dt, 0, dt);
  // Triggers read the broadphase next: it must see where the step left the bodies.
  impl_->world.updateAabbs();
  for (int slot : impl_->rigid) write_back(impl_->at(slot));
  changed_ = true;
}

// The object takes the body's pose; its own body is then up to date and is not placed again.
void PhysicsWorld::write_back(Body& b) {
  if (!b.owner || b.rigid->isStaticOrKinematicObject()) return;
  const btTransform& t = b.rigid->getWorldTransform();
  const Quat q = to_quat(t.getRotation());
  // This undoes the offset stored by place(): a body at (0, 6, 0) with offset (0, 1, 0) and no
  // rotation puts its object at (0, 5, 0).
  const Vec3 p = to_vec(t.getOrigin()) - q * b.offset;
  // An object keeps its last pose when the solver's position is no longer finite.
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return;
  SceneObject& o = b.owner->game_object();
  o.set_position_and_rotation(p, q);
  // Other bodies on the same object still carry the old version, so the next sync moves them
  // along.
  b.version = o.transform_version();
}

void PhysicsWorld::attach_joint(Joint& j) {
  bind(j.world());
  if (j.joint_slot_ >= 0) return;
  auto& joints = impl_->joints;
  // A joint keeps its index into this list, so entries are emptied and reused but not erased,
  // which would shift the others.
  auto free = std::find(joints.begin(), joints.end(), nullptr);
  if (free == joints.end()) free = joints.insert(joints.end(), nullptr);
  *free = std::make_unique<JointRecord>();
  JointRecord& r = **free;
  r.owner = &j;
  r.slot = static_cast<int>(free - joints.begin());
  j.joint_slot_ = r.slot;
  // Its bodies may not be built yet; the constraint is made at the next sync, after them.
  impl_->pending_joints.push_back(r.slot);
}

void PhysicsWorld::detach_joint(Joint& j) {
  if (j.joint_slot_ < 0) return;
  auto& record = impl_->joints[static_cast<std::size_t>(j.joint_slot_)];
  // Bullet's world holds a bare pointer to the constraint, so it must let go before the record
  // frees it.
  if (record->constraint) impl_->world.removeConstraint(record->constraint.get());
  std::erase(impl_->pending_joints, j.joint_slot_);
  record.reset();
  j.joint_slot_ = -1;
}

bool PhysicsWorld::joint_built(const Joint& j) const {
  return j.joint_slot_ >= 0 && impl_->joints[static_cast<std::size_t>(j.joint_slot_)]->constraint != nullptr;
}

void PhysicsWorld::drop_joints(const Body& b) {
  for (auto& r : impl_->joints) {
    // Serials tell a body from a later one that reuses its slot.
    if (!r || !r->constraint || (r->body_a != b.serial && r->body_b != b.serial)) continue;
    impl_->world.removeConstraint(r->constraint.get());
    r->constraint.reset();
    // The record stays, without a constraint, so that wake_joints can queue it when the body is
    // built again.
    r->body_a = r->body_b = 0;
  }
}

// A body that comes (back) brings the joints of its object that wait for it.
void PhysicsWorld::wake_joints(const Body& b) {
  for (auto& r : impl_->joints) {
    if (!r || r->constraint) continue;
    const Joint& j = *r->owner;
    if (j.game_object().ref() != b.holder && j.connected_body != b.holder) continue;
    // Either end can wake a joint, and a new joint is queued already, so one that waits is not
    // added twice.
    if (std::find(impl_->pending_joints.begin(), impl_->pending_joints.end(), r->slot) == impl_->pending_joints.end()) {
      impl_->pending_joints.push_back(r->slot);
    }
  }
}

void PhysicsWorld::build_pending_joints() {
  if (impl_->pending_joints.empty()) return;
  // Building logs at most, and logging never re-enters here.
  for (int slot : impl_->pending_joints) {
    if (auto& r = impl_->joints[static_cast<std::size_t>(slot)]; r && !r->constraint) build_joint(*r);
  }
  // Joints that failed leave the list as well. They get another try when wake_joints sees one of
  // their bodies built.
  impl_->pending_joints.clear();
}

void PhysicsWorld::build_joint(JointRecord& r) {
  const Joint& j = *r.owner;
  const SceneObject& self = j.game_object();
  const SceneObject* other = j.connected_body.get();
  btRigidBody* a = rigid_of(self);
  btRigidBody* c = other ? rigid_of(*other) : nullptr;
  const char* type = joint_type(j.kind());
  // A null `other` means the world and is allowed; an object without a rigid body is not.
  if (!a || (other && !c) || a == c) {
    world_->log.linef("{} on \"{}\": {}; the joint stays inert", type, self.path(),
                      !a       ? "no Rigidbody with a solid collider on its object"
                      : a == c ? "it is connected to its own body"
                               : "the connected body has no Rigidbody with a solid collider");
    return;
  }
  const btVector3 anchor = to_bt(self.transform_point(j.anchor));
  const btTransform ta = a->getWorldTransform();
  const btTransform tc = c ? c->getWorldTransform() : btTransform::getIdentity();
  // The same world point is given in each body's own frame: with a at (2, 0, 0), unrotated, an
  // anchor at (3, 0, 0) becomes (1, 0, 0). For the world the frame is the identity and the point
  // stays as it is.
  const btVector3 pivot_a = ta.inverse() * anchor;
  const btVector3 pivot_c = tc.inverse() * anchor;
  switch (j.kind()) {
    case JointKind::hinge: {
      const Vec3 axis = self.transform_direction(j.joint_axis());
      if (!(glm::length(axis) > 1.0e-6f)) {
        world_->log.linef("HingeJoint on \"{}\": the axis is zero; the joint stays inert", self.path());
        return;
      }
      const btVector3 w = to_bt(glm::normalize(axis));
      // The transpose of a rotation is its inverse, so this turns the world axis into the body's
      // own axes.
      const btVector3 axis_a = ta.getBasis().transpose() * w;
      const btVector3 axis_c = tc.getBasis().transpose() * w;
      r.constraint = c ? std::make_unique<btHingeConstraint>(*a, *c, pivot_a, pivot_c, axis_a, axis_c)
                       : std::make_unique<btHingeConstraint>(*a, pivot_a, axis_a);
      break;
    }
    case JointKind::ball:
      r.constraint = c ? std::make_unique<btPoint2PointConstraint>(*a, *c, pivot_a, pivot_c)
                       : std::make_unique<btPoint2PointConstraint>(*a, pivot_a);
      break;
    case JointKind::fixed: {
      const btTransform at_anchor(btQuaternion::getIdentity(), anchor);
      // Both frames name the same world pose at this moment, so the constraint holds the bodies in
      // their present relation.
      r.constraint = std::make_unique<btFixedConstraint>(*a, c ? *c : btTypedConstraint::getFixedBody(),
                                                         ta.inverse() * at_anchor, tc.inverse() * at_anchor);
      break;
    }
  }
  // The `true` turns off collisions between the two linked bodies.
  impl_->world.addConstraint(r.constraint.get(), true);
  // drop_joints finds the joint by these serials when either body is released; 0 stands for the
  // world.
  r.body_a = body_from(a)->serial;
  r.body_b = c ? body_from(c)->serial : 0;
}

}  // namespace engine
