#pragma once
// Capsules of colliders and controllers: radius, end-to-end height and axis.
#include "engine/core/log.hpp"

#include <btBulletCollisionCommon.h>

#include <memory>
#include <string>

namespace engine {

// A radius beyond half the height leaves no straight part: the shape is a sphere of that radius,
// and `log` (when given) hears about it once.
std::unique_ptr<btConvexShape> make_capsule(float radius, float height, int axis, Log* log, const std::string& path);

}  // namespace engine
