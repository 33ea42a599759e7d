#pragma once
// Joints hold the rigid body of their object to that of `connected_body` (or to the world when it is
// none) at `anchor`, a point given in the joint object's own axes; the connected side takes the same
// world point where the joint is built. Linked bodies do not collide with each other.
#include "engine/physics/physics.hpp"
#include "engine/scene/type_info.hpp"

namespace engine {

enum class JointKind : std::uint8_t { hinge, ball, fixed };

class Joint : public Component {
 public:
  ObjectRef connected_body;
  Vec3 anchor{0.0f};

  virtual JointKind kind() const = 0;
  // The hinge's axis in the joint object's own axes.
  virtual Vec3 joint_axis() const { return {1.0f, 0.0f, 0.0f}; }
  // Whether the joint holds its bodies in the dynamics world now.
  bool is_built() const;

  void on_enabled() override;
  void on_disabled() override;

 private:
  friend class PhysicsWorld;
  int joint_slot_ = -1;
};

// Turns about one axis through the anchor: a wheel on its axle, a door on its pin.
class HingeJoint : public Joint {
 public:
  Vec3 axis{1.0f, 0.0f, 0.0f};

  static void describe(TypeBuilder<HingeJoint>& t);
  JointKind kind() const override { return JointKind::hinge; }
  Vec3 joint_axis() const override { return axis; }
};

// Turns freely about the anchor: a hitch.
class BallJoint : public Joint {
 public:
  static void describe(TypeBuilder<BallJoint>& t);
  JointKind kind() const override { return JointKind::ball; }
};

// Holds the two bodies as they were when it was built.
class FixedJoint : public Joint {
 public:
  static void describe(TypeBuilder<FixedJoint>& t);
  JointKind kind() const override { return JointKind::fixed; }
};

}  // namespace engine
