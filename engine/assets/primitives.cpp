/*
 * Builds cube, quad, plane and sphere meshes by arithmetic alone. The cube and quad are put
 * together from separate square faces, while the plane and sphere lay out a grid of vertices row
 * by row and then join neighbouring rows with two triangles per cell. Each function fills
 * positions, normals and uvs in parallel and computes the bounds last, once all vertices exist.
 */
#include "engine/assets/primitives.hpp"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr float pi = 3.14159265f;

// One square face: `n` outward, `v` its up; corners wound clockwise seen from outside.
void add_face(Mesh& m, Vec3 center, Vec3 n, Vec3 v, float half) {
  // The face's sideways axis. It has unit length only when n and v are perpendicular unit vectors,
  // which the corner distances rely on.
  const Vec3 u = glm::cross(n, v);
  const auto base = static_cast<std::uint32_t>(m.vertices.size());
  const Vec3 corners[4] = {center + (-u - v) * half, center + (-u + v) * half, center + (u - v) * half,
                           center + (u + v) * half};
  const Vec2 uvs[4] = {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}};
  for (int i = 0; i < 4; ++i) {
    m.vertices.push_back(corners[i]);
    m.normals.push_back(n);
    m.uv.push_back(uvs[i]);
  }
  // The two triangles share the edge from corner 1 to corner 2.
  m.triangles.insert(m.triangles.end(), {base, base + 1, base + 2, base + 2, base + 1, base + 3});
}

}  // namespace

Mesh make_cube(float size) {
  Mesh m;
  m.name = "cube";
  const float h = size * 0.5f;
  const Vec3 faces[6][2] = {{vec_right, vec_up},    {-vec_right, vec_up},  {vec_forward, vec_up},
                            {-vec_forward, vec_up}, {vec_up, vec_forward}, {-vec_up, -vec_forward}};
  // Each face sits half a side out along its normal and has its own 4 corners, 24 in all, so
  // normals stay flat and every face shows the full uv square.
  for (const auto& f : faces) add_face(m, f[0] * h, f[0], f[1], h);
  m.recalculate_bounds();
  return m;
}

Mesh make_quad(float size) {
  Mesh m;
  m.name = "quad";
  add_face(m, Vec3(0.0f), -vec_forward, vec_up, size * 0.5f);
  m.recalculate_bounds();
  return m;
}

Mesh make_plane(float size, int subdivisions) {
  Mesh m;
  m.name = "plane";
  // At least one cell, which also avoids dividing by zero below.
  const int n = std::max(1, subdivisions);
  const float step = size / static_cast<float>(n);
  const float start = -size * 0.5f;
  // There is one more vertex than cells along each side: size 10 with 10 subdivisions gives x and
  // z from -5 to 5 in steps of 1, 121 vertices.
  for (int j = 0; j <= n; ++j) {
    for (int i = 0; i <= n; ++i) {
      m.vertices.emplace_back(start + step * i, 0.0f, start + step * j);
      m.normals.push_back(vec_up);
      m.uv.emplace_back(static_cast<float>(i) / n, static_cast<float>(j) / n);
    }
  }
  const auto row = static_cast<std::uint32_t>(n + 1);
  for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(n); ++j) {
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(n); ++i) {
      // p10 is the neighbour along x and p01 the one along z, a full row of n + 1 vertices later.
      const std::uint32_t p00 = j * row + i, p10 = p00 + 1, p01 = p00 + row, p11 = p01 + 1;
      m.triangles.insert(m.triangles.end(), {p00, p01, p10, p10, p01, p11});
    }
  }
  m.recalculate_bounds();
  return m;
}

Mesh make_sphere(float radius, int segments, int rings) {
  Mesh m;
  m.name = "sphere";
  // Fewer than 3 segments or 2 rings would enclose no volume.
  const int seg = std::max(3, segments);
  const int rng = std::max(2, rings);
  for (int r = 0; r <= rng; ++r) {
    const float theta = pi * static_cast<float>(r) / rng;  // from the south pole up
    // The last column repeats the positions of the first but with u = 1, so the texture does not
    // run backwards across the closing strip.
    for (int s = 0; s <= seg; ++s) {
      const float phi = 2.0f * pi * static_cast<float>(s) / seg;
      // A unit vector, so it serves both as the normal and, times the radius, as the position.
      const Vec3 n(std::sin(theta) * std::cos(phi), -std::cos(theta), std::sin(theta) * std::sin(phi));
      m.vertices.push_back(n * radius);
      m.normals.push_back(n);
      m.uv.emplace_back(static_cast<float>(s) / seg, static_cast<float>(r) / rng);
    }
  }
  const auto row = static_cast<std::uint32_t>(seg + 1);
  for (std::uint32_t r = 0; r < static_cast<std::uint32_t>(rng); ++r) {
    for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(seg); ++s) {
      const std::uint32_t a = r * row + s, b = a + 1, c = a + row, d = c + 1;
      // Seen from outside, going up a ring (c) and along it (b) turns clockwise.
      m.triangles.insert(m.triangles.end(), {a, c, b, b, c, d});
    }
  }
  m.recalculate_bounds();
  return m;
}

}  // namespace engine
