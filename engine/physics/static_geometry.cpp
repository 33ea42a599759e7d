// The still, solid surfaces of the collision world as triangles, for building navigation meshes.
#include "engine/physics/body.hpp"
#include "engine/physics/impl.hpp"
#include "engine/scene/world.hpp"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

namespace engine {

namespace {

// Appends each triangle Bullet reports to the caller's lists, in world space. It holds references
// to those lists, so they must outlive it.
class TriangleGather : public btTriangleCallback {
 public:
  TriangleGather(std::vector<Vec3>& v, std::vector<int>& i, const btTransform& t, bool face_up)
      : vertices_(v), indices_(i), transform_(t), face_up_(face_up) {}

  void processTriangle(btVector3* triangle, int, int) override {
    Vec3 p[3];
    for (int k = 0; k < 3; ++k) p[k] = to_vec(transform_ * triangle[k]);
    // The test runs on the transformed points, so up means world up. For (0,0,0), (1,0,0), (0,0,1)
    // the cross product has y = -1; swapping the last two points makes it +1.
    if (face_up_ && glm::cross(p[1] - p[0], p[2] - p[0]).y < 0.0f) std::swap(p[1], p[2]);
    // Taken before the pushes, so the indices stay right when the lists already hold other shapes.
    // Triangles share no vertices.
    const int base = static_cast<int>(vertices_.size());
    for (const Vec3& q : p) vertices_.push_back(q);
    for (int k = 0; k < 3; ++k) indices_.push_back(base + k);
  }

 private:
  std::vector<Vec3>& vertices_;
  std::vector<int>& indices_;
  btTransform transform_;
  bool face_up_;
};

// The shape's local box, its six faces wound outward.
void add_box(const btCollisionShape& shape, const btTransform& t, std::vector<Vec3>& vertices,
             std::vector<int>& indices) {
  btVector3 lo, hi;
  // The box is measured unrotated and its corners are transformed afterwards, so it turns with the
  // body instead of growing to a world-aligned box.
  shape.getAabb(btTransform::getIdentity(), lo, hi);
  const int base = static_cast<int>(vertices.size());
  for (int c = 0; c < 8; ++c) {
    // Corner 5 is bits 1 and 4: high x, low y, high z.
    const btVector3 corner((c & 1) ? hi.x() : lo.x(), (c & 2) ? hi.y() : lo.y(), (c & 4) ? hi.z() : lo.z());
    vertices.push_back(to_vec(t * corner));
  }
  // Corner bits: 1 = +x, 2 = +y, 4 = +z; each face two triangles with cross(b - a, c - a) outward.
  static constexpr int faces[12][3] = {{2, 6, 7}, {2, 7, 3}, {0, 1, 5}, {0, 5, 4}, {1, 3, 7}, {1, 7, 5},
                                       {0, 4, 6}, {0, 6, 2}, {4, 5, 7}, {4, 7, 6}, {0, 2, 3}, {0, 3, 1}};
  for (const auto& f : faces) {
    for (int k : f) indices.push_back(base + k);
  }
}

void add_shape(const btCollisionShape& shape, const btTransform& t, std::vector<Vec3>& vertices,
               std::vector<int>& indices) {
  if (shape.isCompound()) {
    const auto& compound = static_cast<const btCompoundShape&>(shape);
    for (int c = 0; c < compound.getNumChildShapes(); ++c) {
      // The child's transform applies first, then the parent's, so nested compounds end up in
      // world space.
      add_shape(*compound.getChildShape(c), t * compound.getChildTransform(c), vertices, indices);
    }
  } else if (shape.isConcave()) {
    TriangleGather g(vertices, indices, t, shape.getShapeType() == TERRAIN_SHAPE_PROXYTYPE);
    // Bounds wide enough that no triangle of the shape is culled.
    const btVector3 far(1e30f, 1e30f, 1e30f);
    static_cast<const btConcaveShape&>(shape).processAllTriangles(&g, -far, far);
  } else {
    add_box(shape, t, vertices, indices);
  }
}

}  // namespace

// Appends to both lists without clearing them, so a caller can gather several masks into one mesh.
void PhysicsWorld::static_triangles(std::uint32_t mask, std::vector<Vec3>& vertices, std::vector<int>& indices) {
  sync();
  for (const auto& b : impl_->bodies) {
    // Slots can be empty, hence the null test before any field is read.
    if (!b || !b->built || b->trigger || b->kinematic || !b->object || !b->object->getCollisionShape()) continue;
    const SceneObject* holder = b->holder.get();
    // Layer 3 passes when mask has bit 8 set. The holder is resolved first, since its object may
    // be gone.
    if (!holder || !(mask & (1u << holder->layer()))) continue;
    add_shape(*b->object->getCollisionShape(), b->object->getWorldTransform(), vertices, indices);
  }
}

}  // namespace engine
