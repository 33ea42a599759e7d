#pragma once
// Rounded bodies for skinned figures: tubes of elliptic rings along an axis and ellipsoids, with smooth
// normals, each skinned to its bone and blended into a neighbouring bone across a joint.
#include "engine/assets/mesh.hpp"

#include <vector>

namespace content_gen {

using engine::Vec3;
using engine::Vec4;

// A vertex follows `bone`; within `half_width` of the plane through `joint` across `into` (the direction
// from the joint into the bone's side) it shares its weight with `other` by a smooth step. No `other`: the
// bone alone.
struct Skin {
  int bone = 0;
  int other = -1;
  Vec3 joint{0.0f};
  Vec3 into{0.0f, -1.0f, 0.0f};
  float half_width = 0.05f;
};

// A ring at `at` along the axis (0 at its start, 1 at its end), `across` the radius along the tube's side
// and `deep` the radius at right angles to it.
struct Ring {
  float at, across, deep;
};

struct Tube {
  Vec3 from, to;
  std::vector<Ring> rings;  // from start to end; both ends are closed by a point on the axis
  Vec4 colour;
  Skin skin;
  Vec3 side{1.0f, 0.0f, 0.0f};  // the direction of `across`, made square to the axis
  float squareness = 2.0f;      // the rings' superellipse exponent: 2 round, higher towards a rounded square
};

class BodyMesh {
 public:
  // `segments` around every tube and ellipsoid, half as many (at least four) round small ones; a level
  // of detail builds the same body with fewer.
  explicit BodyMesh(int segments) : segments_(segments) {}

  void tube(const Tube& t, bool small = false);
  // A tube along y through the centre whose rings follow the ellipsoid's outline.
  void ellipsoid(Vec3 centre, Vec3 radii, Vec4 colour, const Skin& skin, bool small = false);
  // A box of `half` sizes with rounded edges and corners, as a superellipsoid.
  void rounded_box(Vec3 centre, Vec3 half, Vec4 colour, const Skin& skin, bool small = false);
  int segments() const { return segments_; }

  // The mesh with normals, bounds and one bind pose per bone (the inverse of the bone's matrix at rest).
  engine::Mesh finish(const char* name, const std::vector<engine::Mat4>& bone_rest) &&;

 private:
  void add_vertex(Vec3 p, Vec4 colour, engine::Vec2 uv, const Skin& skin);

  int segments_;
  engine::Mesh mesh_;
};

}  // namespace content_gen
