/*
 * Turns collider fields and the object's scale into Bullet shapes, and says where each shape sits
 * in the world. build_shape fills a BodyShape and returns false when nothing can be made, which
 * leaves the collider inert. Box, sphere and capsule make a fresh shape on every call; mesh and
 * terrain keep what the BodyShape already holds when only the scale has changed. The centre offset
 * goes into the pose from body_pose and not into the shape.
 */
#include "engine/physics/colliders.hpp"

#include "engine/assets/assets.hpp"
#include "engine/physics/body.hpp"
#include "engine/physics/capsule.hpp"
#include "engine/physics/terrain.hpp"
#include "engine/scene/field_codecs.hpp"
#include "engine/scene/world.hpp"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

template <class T>
void describe_collider(TypeBuilder<T>& t) {
  // The member belongs to Collider, so the cast makes it a pointer to a member of T, the type this
  // builder describes.
  t.field("is_trigger", static_cast<bool T::*>(&Collider::is_trigger));
}

// Scales can be negative on a mirrored object, so sizes go by magnitude: max_abs(-3, 2) is 3.
float max_abs(float a, float b) { return std::max(std::abs(a), std::abs(b)); }

}  // namespace

void Collider::body_pose(Vec3& position, Quat& rotation) const {
  const SceneObject& o = game_object();
  position = o.transform_point(local_center());
  rotation = o.rotation();
}

void BoxCollider::describe(TypeBuilder<BoxCollider>& t) {
  describe_collider(t);
  t.field("center", &BoxCollider::center).field("size", &BoxCollider::size);
}

bool BoxCollider::build_shape(BodyShape& out, Vec3 scale, bool) {
  // Bullet wants positive half extents: size (2, 1, 4) under scale (1, -2, 1) gives (1, 1, 2).
  out.shape = std::make_unique<btBoxShape>(to_bt(glm::abs(size * scale) * 0.5f));
  return true;
}

void SphereCollider::describe(TypeBuilder<SphereCollider>& t) {
  describe_collider(t);
  t.field("center", &SphereCollider::center).field("radius", &SphereCollider::radius);
}

bool SphereCollider::build_shape(BodyShape& out, Vec3 scale, bool) {
  // A sphere cannot stretch, so the largest axis wins: radius 0.5 under scale (1, 3, 2) becomes
  // 1.5.
  out.shape = std::make_unique<btSphereShape>(std::abs(radius) * max_abs(max_abs(scale.x, scale.y), scale.z));
  return true;
}

void CapsuleCollider::describe(TypeBuilder<CapsuleCollider>& t) {
  describe_collider(t);
  t.field("center", &CapsuleCollider::center)
      .field("radius", &CapsuleCollider::radius)
      .field("height", &CapsuleCollider::height)
      .field("direction", &CapsuleCollider::direction);
}

bool CapsuleCollider::build_shape(BodyShape& out, Vec3 scale, bool first_build) {
  const int axis = std::clamp(direction, 0, 2);
  // The two axes across the capsule scale its radius and the axis along it scales its height. For
  // direction 1 these are z and x for the radius, y for the height.
  const float r = std::abs(radius) * max_abs(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
  const float h = std::abs(height * scale[axis]);
  // The log goes along on a first build only, so rescaling does not repeat a message.
  out.shape = make_capsule(r, h, axis, first_build ? &world().log : nullptr, game_object().path());
  return true;
}

void MeshCollider::describe(TypeBuilder<MeshCollider>& t) {
  describe_collider(t);
  t.field("mesh", &MeshCollider::mesh);
}

bool MeshCollider::build_shape(BodyShape& out, Vec3 scale, bool) {
  // The tree is already there when only the scale changed. Scaling the wrapper around it spares a
  // rebuild of the tree.
  if (out.tree) {
    out.shape->setLocalScaling(to_bt(scale));
    return true;
  }
  // A mesh named by the scene alone, with no renderer to load it, is read from its file here.
  Assets* assets = world().find_singleton<Assets>();
  const Mesh* m = assets ? assets->load_mesh(mesh, world().log) : nullptr;
  if (!m) {
    world().log.linef("MeshCollider on \"{}\": no mesh named \"{}\"; the collider stays inert", game_object().path(),
                      mesh);
    return false;
  }
  const auto vertex_count = static_cast<std::uint32_t>(m->vertices.size());
  // An incomplete triangle at the end is dropped: 7 indices give the triangles at 0 and 3.
  for (std::size_t i = 0; i + 2 < m->triangles.size(); i += 3) {
    const std::uint32_t* t = &m->triangles[i];
    // Bullet looks vertices up by index without a check, so a triangle that points past the
    // vertices is left out.
    if (t[0] >= vertex_count || t[1] >= vertex_count || t[2] >= vertex_count) continue;
    out.indices.insert(out.indices.end(), {static_cast<int>(t[0]), static_cast<int>(t[1]), static_cast<int>(t[2])});
  }
  if (out.indices.empty()) {
    world().log.linef("MeshCollider on \"{}\": mesh \"{}\" has no triangles; the collider stays inert",
                      game_object().path(), mesh);
    return false;
  }
  out.vertices.reserve(m->vertices.size() * 3);
  for (Vec3 v : m->vertices) out.vertices.insert(out.vertices.end(), {v.x, v.y, v.z});
  // Bullet keeps pointers into these two vectors and copies nothing: they must stay unchanged in
  // the BodyShape for as long as the shape lives.
  out.triangles = std::make_unique<btTriangleIndexVertexArray>(
      static_cast<int>(out.indices.size() / 3), out.indices.data(), 3 * static_cast<int>(sizeof(int)),
      static_cast<int>(vertex_count), out.vertices.data(), 3 * static_cast<int>(sizeof(float)));
  out.tree = std::make_unique<btBvhTriangleMeshShape>(out.triangles.get(), true);
  out.shape = std::make_unique<btScaledBvhTriangleMeshShape>(out.tree.get(), to_bt(scale));
  return true;
}

void TerrainCollider::describe(TypeBuilder<TerrainCollider>& t) { describe_collider(t); }

// The object's scale does not apply, so only a first build (a new collider or a refresh) makes a shape.
bool TerrainCollider::build_shape(BodyShape& out, Vec3, bool first_build) {
  if (out.shape && !first_build) return true;
  const Terrain* terrain = game_object().get_component<Terrain>();
  const HeightMap* map = terrain ? terrain->data() : nullptr;
  if (!map) {
    if (first_build) {
      world().log.linef("TerrainCollider on \"{}\": no terrain with a height map; the collider stays inert",
                        game_object().path());
    }
    return false;
  }
  // The shape reads the heights where they lie, so the body keeps its own copy.
  out.vertices = map->samples;
  const int n = map->resolution;
  // Samples are taken as heights from 0 to 1 with y up; the scaling below stretches them to the
  // terrain's size.
  auto shape = std::make_unique<btHeightfieldTerrainShape>(n, n, out.vertices.data(), 0.0f, 1.0f, 1, false);
  // A row of n samples spans n - 1 cells: 5 samples over a width of 100 lie 25 apart.
  const float cells = static_cast<float>(n - 1);
  shape->setLocalScaling(btVector3(terrain->size.x / cells, terrain->size.y, terrain->size.z / cells));
  out.shape = std::move(shape);
  return true;
}

// Bullet centres a height field on the middle of its bounds; the terrain's position is its corner.
void TerrainCollider::body_pose(Vec3& position, Quat& rotation) const {
  const Terrain* terrain = game_object().get_component<Terrain>();
  const Vec3 size = terrain ? terrain->size : Vec3(0.0f);
  // A terrain of size (100, 20, 100) at the origin puts its shape at (50, 10, 50).
  position = game_object().position() + size * 0.5f;
  rotation = glm::identity<Quat>();
}

}  // namespace engine
