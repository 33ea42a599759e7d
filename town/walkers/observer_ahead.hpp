#pragma once
// The observer as the town's walkers and animals see it: rather than walk through the visitor, they stop while its
// capsule stands just ahead of them and go on once the way is free. The observer is the walking capsule that
// carries the main camera, found once when a walker starts, so that a frame's test is a few products.
#include "engine/core/math.hpp"
#include "engine/physics/character_controller.hpp"
#include "engine/scene/fwd.hpp"

namespace town {

// An upright body: its feet, its half-width and its height.
struct Body {
  engine::Vec3 feet{0.0f};
  float radius = 0.0f;
  float height = 0.0f;
};

class ObserverAhead {
 public:
  // The main camera's object, or the nearest of its ancestors, with a character controller; without one nothing is
  // ever in the way.
  void find(engine::World& world);
  // Whether the observer's capsule is met within `reach` of the body going along `direction` (its level part).
  bool in_the_way(const Body& body, engine::Vec3 direction, float reach) const;

 private:
  engine::ComponentRef<engine::CharacterController> observer_;
};

}  // namespace town
