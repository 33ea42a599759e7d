#pragma once
// Triangle meshes shared by rendering, collision and the components that read geometry.
#include "engine/core/math.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct Bounds {
  Vec3 center{0.0f};
  Vec3 extents{0.0f};
  Vec3 min() const { return center - extents; }
  Vec3 max() const { return center + extents; }
};

struct Mesh {
  std::string name;
  std::vector<Vec3> vertices;
  std::vector<Vec3> normals;
  std::vector<Vec2> uv;
  std::vector<Vec4> colors;
  std::vector<std::uint32_t> triangles;  // three vertex indices per triangle
  Bounds bounds;

  std::size_t triangle_count() const { return triangles.size() / 3; }
  void recalculate_bounds();
  void recalculate_normals();
};

}  // namespace engine
