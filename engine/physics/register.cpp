/*
 * Ties each physics component class to a text name spelled like the class, all in one call. The
 * names are plain strings, so renaming a class leaves its registered name as it was until the
 * string here is changed too.
 */
#include "engine/physics/register.hpp"

#include "engine/physics/character_controller.hpp"
#include "engine/physics/colliders.hpp"
#include "engine/physics/joints.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/physics/terrain.hpp"

namespace engine {

void register_physics_types() {
  register_type<BoxCollider>("BoxCollider");
  register_type<SphereCollider>("SphereCollider");
  register_type<CapsuleCollider>("CapsuleCollider");
  register_type<MeshCollider>("MeshCollider");
  register_type<TerrainCollider>("TerrainCollider");
  register_type<CharacterController>("CharacterController");
  register_type<Rigidbody>("Rigidbody");
  register_type<HingeJoint>("HingeJoint");
  register_type<BallJoint>("BallJoint");
  register_type<FixedJoint>("FixedJoint");
  register_type<Terrain>("Terrain");
}

}  // namespace engine
