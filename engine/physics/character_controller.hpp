#pragma once
// A walking capsule moved by sweep and slide against solid colliders: it steps up low obstacles,
// refuses slopes steeper than its limit, keeps `skin_width` away from surfaces and is itself a
// body for trigger volumes. The capsule stays upright and is not scaled by its object.
#include "engine/physics/physics.hpp"
#include "engine/scene/type_info.hpp"

#include <array>
#include <cstdint>

class btCollisionObject;

namespace engine {

enum class CollisionFlags : std::uint8_t { none = 0, sides = 1, above = 2, below = 4 };

constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
  return static_cast<CollisionFlags>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
constexpr CollisionFlags operator&(CollisionFlags a, CollisionFlags b) {
  return static_cast<CollisionFlags>(static_cast<std::uint8_t>(a) & static_cast<std::uint8_t>(b));
}
constexpr bool has(CollisionFlags flags, CollisionFlags bit) { return (flags & bit) != CollisionFlags::none; }

// One contact met during a move, told to the components of the controller's object.
struct ControllerHit {
  Vec3 point{0.0f};
  Vec3 normal{0.0f};
  Vec3 move_direction{0.0f};
  float move_length = 0.0f;  // how far the controller went along this leg before the contact
  ComponentHandle collider;
  ObjectRef object;
};

class CharacterController : public BodyComponent {
 public:
  float radius = 0.5f;
  float height = 2.0f;
  Vec3 center{0.0f};
  float slope_limit = 45.0f;  // degrees
  float step_offset = 0.3f;
  float skin_width = 0.08f;
  float min_move_distance = 0.001f;

  static void describe(TypeBuilder<CharacterController>& t);

  CollisionFlags move(Vec3 displacement);
  bool is_grounded() const { return grounded_; }
  // What the last move achieved, per second of the clock it ran under.
  Vec3 velocity() const { return velocity_; }
  // The frame of the last move: a velocity from an earlier frame no longer moves the body.
  std::int64_t moved_in_frame() const { return moved_in_frame_; }
  CollisionFlags collision_flags() const { return flags_; }

  bool build_shape(BodyShape& out, Vec3 scale, bool first_build) override;
  bool body_is_trigger() const override { return false; }
  bool body_is_controller() const override { return true; }
  void body_pose(Vec3& position, Quat& rotation) const override;

 private:
  enum class Leg { up, side, down };
  struct Mover;

  static constexpr int max_hits = 16;
  void report_hits();

  CollisionFlags flags_ = CollisionFlags::none;
  Vec3 velocity_{0.0f};
  std::int64_t moved_in_frame_ = -1;
  bool grounded_ = false;
  std::array<ControllerHit, max_hits> hits_{};
  int hit_count_ = 0;
};

}  // namespace engine
