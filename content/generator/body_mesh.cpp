/*
 * Builds skinned meshes out of closed tubes. Ellipsoids and rounded boxes are reduced to a tube
 * along y with a computed outline, so tube() is the single place that lays out vertices and
 * triangles. add_vertex() works out the bone weights from the position as each vertex goes in.
 * Shapes pile up in one mesh until finish(), which comes last, since it derives normals and bounds
 * from what is there and moves the mesh out.
 */
#include "body_mesh.hpp"

#include <algorithm>
#include <cmath>

namespace content_gen {
namespace {

constexpr float pi = 3.14159265f;

// cos and sin raised towards a square: the superellipse of exponent n.
float shaped(float v, float n) { return std::copysign(std::pow(std::abs(v), 2.0f / n), v); }

// The edges must differ, so a Skin with an `other` bone needs a half width above zero. With edges
// -0.05 and 0.05, x = 0.025 gives t = 0.75 and a result of 0.84.
float smooth_step(float edge0, float edge1, float x) {
  const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

// `w` is the share of `bone`: one half on the joint's plane, rising along `into`, which may have
// any length but zero. The two shares always add up to one.
engine::BoneWeight weight_of(const Skin& skin, Vec3 p) {
  if (skin.other < 0) return {{skin.bone, 0, 0, 0}, {1.0f, 0.0f, 0.0f, 0.0f}};
  const float w = smooth_step(-skin.half_width, skin.half_width, glm::dot(p - skin.joint, glm::normalize(skin.into)));
  if (w >= 1.0f) return {{skin.bone, 0, 0, 0}, {1.0f, 0.0f, 0.0f, 0.0f}};
  if (w <= 0.0f) return {{skin.other, 0, 0, 0}, {1.0f, 0.0f, 0.0f, 0.0f}};
  return {{skin.bone, skin.other, 0, 0}, {w, 1.0f - w, 0.0f, 0.0f}};
}

}  // namespace

// The four arrays run in parallel and must grow together, as a vertex is one index into all of
// them.
void BodyMesh::add_vertex(Vec3 p, Vec4 colour, engine::Vec2 uv, const Skin& skin) {
  mesh_.vertices.push_back(p);
  mesh_.colors.push_back(colour);
  mesh_.uv.push_back(uv);
  mesh_.bone_weights.push_back(weight_of(skin, p));
}

// The rings run along the axis and round it from `side` towards side x axis, as the sphere primitive's do,
// so that its winding (clockwise seen from outside) holds here too. No seam: the normals are smooth all
// round.
void BodyMesh::tube(const Tube& t, bool small) {
  const Vec3 axis = t.to - t.from;
  const Vec3 dir = glm::normalize(axis);
  // Removes the part of `side` that lies along the axis. A side parallel to the axis would leave a
  // zero vector that cannot be normalized, so such tubes must pass another side.
  const Vec3 u = glm::normalize(t.side - dir * glm::dot(t.side, dir));
  const Vec3 w = glm::cross(u, dir);
  const auto segs = static_cast<std::uint32_t>(small ? std::max(4, segments_ / 2) : segments_);
  const auto rings = static_cast<std::uint32_t>(t.rings.size());
  // Indices count from here, which lets a new tube join those already in the mesh. Its vertices
  // are the start point, the rings in order, then the end point: 16 segments and 5 rings make 82.
  const auto first = static_cast<std::uint32_t>(mesh_.vertices.size());
  add_vertex(t.from, t.colour, {0.0f, 0.0f}, t.skin);
  for (std::uint32_t r = 0; r < rings; ++r) {
    const Ring& ring = t.rings[r];
    const Vec3 centre = t.from + axis * ring.at;
    for (std::uint32_t s = 0; s < segs; ++s) {
      const float phi = 2.0f * pi * static_cast<float>(s) / static_cast<float>(segs);
      const Vec3 p = centre + u * (shaped(std::cos(phi), t.squareness) * ring.across) +
                     w * (shaped(std::sin(phi), t.squareness) * ring.deep);
      add_vertex(p, t.colour, {static_cast<float>(s) / static_cast<float>(segs), ring.at}, t.skin);
    }
  }
  const std::uint32_t last = first + 1 + rings * segs;
  add_vertex(t.to, t.colour, {0.0f, 1.0f}, t.skin);
  // The modulo joins the last segment back to the first, so the ring closes on shared vertices.
  const auto at = [&](std::uint32_t r, std::uint32_t s) { return first + 1 + r * segs + s % segs; };
  auto& tri = mesh_.triangles;
  for (std::uint32_t s = 0; s < segs; ++s) {
    tri.insert(tri.end(), {first, at(0, s), at(0, s + 1)});
    for (std::uint32_t r = 0; r + 1 < rings; ++r) {
      const std::uint32_t a = at(r, s), b = at(r, s + 1), c = at(r + 1, s), d = at(r + 1, s + 1);
      tri.insert(tri.end(), {a, c, b, b, c, d});
    }
    // At least one ring is required, as `rings - 1` would wrap round on an empty list.
    tri.insert(tri.end(), {at(rings - 1, s), last, at(rings - 1, s + 1)});
  }
}

namespace {

// Rings of a superellipsoid's outline along y, between its poles.
std::vector<Ring> outline(Vec3 radii, int segments, float squareness) {
  // The poles are left out because tube() adds them itself: 16 segments give n = 8 and 7 rings,
  // the fourth at half height with full radius.
  const int n = std::max(2, segments / 2);
  std::vector<Ring> rings;
  for (int i = 1; i < n; ++i) {
    const float a = pi * static_cast<float>(i) / static_cast<float>(n);
    const float r = shaped(std::sin(a), squareness);
    rings.push_back({0.5f * (1.0f - shaped(std::cos(a), squareness)), radii.x * r, radii.z * r});
  }
  return rings;
}

}  // namespace

void BodyMesh::ellipsoid(Vec3 centre, Vec3 radii, Vec4 colour, const Skin& skin, bool small) {
  const Vec3 up(0.0f, radii.y, 0.0f);
  tube({centre - up, centre + up, outline(radii, small ? std::max(4, segments_ / 2) : segments_, 2.0f), colour, skin},
       small);
}

void BodyMesh::rounded_box(Vec3 centre, Vec3 half, Vec4 colour, const Skin& skin, bool small) {
  constexpr float squareness = 4.0f;
  const Vec3 up(0.0f, half.y, 0.0f);
  Tube t{centre - up, centre + up, outline(half, small ? std::max(4, segments_ / 2) : segments_, squareness), colour,
         skin};
  // The outline rounds the box from top to bottom; this squares its cross-section too, which would
  // otherwise stay an ellipse.
  t.squareness = squareness;
  tube(t, small);
}

engine::Mesh BodyMesh::finish(const char* name, const std::vector<engine::Mat4>& bone_rest) && {
  mesh_.name = name;
  mesh_.recalculate_normals();
  mesh_.recalculate_bounds();
  // Bind poses follow the order of `bone_rest`, which has to be the numbering used in the skins.
  for (const engine::Mat4& m : bone_rest) mesh_.bind_poses.push_back(glm::inverse(m));
  return std::move(mesh_);
}

}  // namespace content_gen
