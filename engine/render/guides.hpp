#pragma once
// Editor guides: lines, rays and spheres that components draw from their guide hook while the
// guide overlay is on. The list is cleared after each rendered frame.
#include "engine/core/math.hpp"

#include <vector>

namespace engine {

class World;

struct GuideLine {
  Vec3 a;
  Vec3 b;
  Vec4 color;
};

class Guides {
 public:
  bool visible = false;  // the overlay; the world's guide hooks run only while it is on

  void line(Vec3 a, Vec3 b, Vec4 color);
  void ray(Vec3 origin, Vec3 direction, Vec4 color) { line(origin, origin + direction, color); }
  // Three great circles, one about each axis.
  void sphere(Vec3 center, float radius, Vec4 color);
  const std::vector<GuideLine>& lines() const { return lines_; }
  void clear() { lines_.clear(); }

 private:
  std::vector<GuideLine> lines_;
};

// Runs the guide hooks of started, enabled components on active objects.
void run_guide_hooks(World& world);

}  // namespace engine
