#pragma once
// A body moved by the physics step: the first solid collider on the same object becomes a Bullet
// rigid body with this mass and damping, and the step writes its pose back to the object. A
// kinematic body is the other way round: its object places it at every step (it is pinned by
// position), and what it pushes or holds by a joint follows it. After changing a field of a live
// body, call refresh().
#include "engine/physics/physics.hpp"
#include "engine/scene/type_info.hpp"

namespace engine {

class Rigidbody : public Component {
 public:
  float mass = 1.0f;
  bool use_gravity = true;
  bool is_kinematic = false;
  float linear_damping = 0.0f;  // fraction of the speed lost per second
  float angular_damping = 0.05f;
  float friction = 0.5f;

  static void describe(TypeBuilder<Rigidbody>& t);

  // World velocity of the body's centre; zero while it has no body.
  Vec3 velocity() const;
  void set_velocity(Vec3 v);
  // Whether a collider of the object is in the dynamics world as this body.
  bool has_body() const;

  void refresh();
  void on_start() override;
  void on_enabled() override;
  void on_disabled() override;
};

}  // namespace engine
