/*
 * Turns guide shapes into coloured segments appended to one list, and triggers the world's guide
 * hooks.
 */
#include "engine/render/guides.hpp"

#include "engine/scene/world.hpp"

#include <cmath>

namespace engine {

void Guides::line(Vec3 a, Vec3 b, Vec4 color) { lines_.push_back({a, b, color}); }

void Guides::sphere(Vec3 center, float radius, Vec4 color) {
  constexpr int segments = 24;
  constexpr float step = 6.2831853f / segments;
  for (int axis = 0; axis < 3; ++axis) {
    auto point = [&](int i) {
      const float c = std::cos(step * i) * radius, s = std::sin(step * i) * radius;
      if (axis == 0) return center + Vec3(0.0f, c, s);
      if (axis == 1) return center + Vec3(c, 0.0f, s);
      return center + Vec3(c, s, 0.0f);
    };
    // 24 segments of 15 degrees each; the last ends at point(24), a full turn, which closes the
    // circle.
    for (int i = 0; i < segments; ++i) line(point(i), point(i + 1), color);
  }
}

void run_guide_hooks(World& world) { world.run_hook(Hook::draw_guides); }

}  // namespace engine
