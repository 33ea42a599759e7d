#include "engine/assets/mesh.hpp"

#include <algorithm>

namespace engine {

void Mesh::recalculate_bounds() {
  if (vertices.empty()) {
    bounds = {};
    return;
  }
  Vec3 lo = vertices.front();
  Vec3 hi = vertices.front();
  for (const Vec3& v : vertices) {
    lo = glm::min(lo, v);
    hi = glm::max(hi, v);
  }
  bounds.center = (lo + hi) * 0.5f;
  bounds.extents = (hi - lo) * 0.5f;
}

void Mesh::recalculate_normals() {
  normals.assign(vertices.size(), Vec3(0.0f));
  for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
    const std::uint32_t a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
    if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
    // Clockwise front faces seen from outside, as the left-handed frame has them.
    const Vec3 n = glm::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
    normals[a] += n;
    normals[b] += n;
    normals[c] += n;
  }
  for (Vec3& n : normals) {
    const float len = glm::length(n);
    n = len > 1e-12f ? n / len : vec_up;
  }
}

}  // namespace engine
