/*
 * Holds the settings of a dynamic body while the PhysicsWorld service keeps the Bullet body
 * itself. Queries ask the service for this object's body and read a missing service or body as no
 * body. Enabling, disabling and field changes all go through refresh(), which has the service
 * rebuild the object's bodies.
 */
#include "engine/physics/rigid_body.hpp"

#include "engine/physics/colliders.hpp"
#include "engine/physics/dynamics.hpp"
#include "engine/scene/field_codecs.hpp"
#include "engine/scene/world.hpp"

namespace engine {
namespace {

// Looked up on every call, not cached: a refresh rebuilds the body, which would leave a kept
// pointer dangling.
btRigidBody* body_of(const Rigidbody& rb) {
  PhysicsWorld* p = rb.world().find_service<PhysicsWorld>();
  return p ? p->rigid_of(rb.game_object()) : nullptr;
}

// Only is_trigger is tested, so a disabled solid collider still counts.
bool has_solid_collider(const SceneObject& o) {
  for (std::size_t i = 0; i < o.component_count(); ++i) {
    const auto* c = dynamic_cast<const Collider*>(o.component(i));
    if (c && !c->is_trigger) return true;
  }
  return false;
}

}  // namespace

void Rigidbody::describe(TypeBuilder<Rigidbody>& t) {
  t.field("mass", &Rigidbody::mass)
      .field("use_gravity", &Rigidbody::use_gravity)
      .field("is_kinematic", &Rigidbody::is_kinematic)
      .field("linear_damping", &Rigidbody::linear_damping)
      .field("angular_damping", &Rigidbody::angular_damping)
      .field("friction", &Rigidbody::friction);
}

Vec3 Rigidbody::velocity() const {
  const btRigidBody* b = body_of(*this);
  return b ? to_vec(b->getLinearVelocity()) : Vec3(0.0f);
}

void Rigidbody::set_velocity(Vec3 v) {
  if (btRigidBody* b = body_of(*this)) b->setLinearVelocity(to_bt(v));
}

bool Rigidbody::has_body() const { return body_of(*this) != nullptr; }

void Rigidbody::refresh() {
  if (auto* p = world().find_service<PhysicsWorld>()) p->refresh_object(game_object());
}

void Rigidbody::on_start() {
  if (!has_solid_collider(game_object())) {
    world().log.linef("Rigidbody on \"{}\": no solid collider on the object; nothing moves it", game_object().path());
  }
}

void Rigidbody::on_enabled() { refresh(); }

void Rigidbody::on_disabled() { refresh(); }

}  // namespace engine
