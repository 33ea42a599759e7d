/*
 * Chooses a Bullet sphere or capsule; any axis but 0 or 2 means Y.
 */
#include "engine/physics/capsule.hpp"

namespace engine {

std::unique_ptr<btConvexShape> make_capsule(float radius, float height, int axis, Log* log, const std::string& path) {
  if (radius > height * 0.5f) {
    if (log) {
      log->linef("capsule on \"{}\": radius {} exceeds half the height {}; used as a sphere of radius {}", path, radius,
                 height, radius);
    }
    return std::make_unique<btSphereShape>(radius);
  }
  // Bullet wants the length without the round ends: radius 0.5 and height 2 give 1, radius 1 gives
  // 0.
  const float straight = height - 2.0f * radius;
  if (axis == 0) return std::make_unique<btCapsuleShapeX>(radius, straight);
  if (axis == 2) return std::make_unique<btCapsuleShapeZ>(radius, straight);
  return std::make_unique<btCapsuleShape>(radius, straight);
}

}  // namespace engine
