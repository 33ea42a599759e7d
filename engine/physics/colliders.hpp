#pragma once
// Collider components: solid shapes or trigger volumes on their object's layer, following the
// object's world position, rotation and lossy scale. After changing a field of a live collider,
// call refresh().
#include "engine/physics/physics.hpp"
#include "engine/scene/type_info.hpp"

#include <string>

namespace engine {

class Collider : public BodyComponent {
 public:
  bool is_trigger = false;

  bool body_is_trigger() const override { return is_trigger; }
  void body_pose(Vec3& position, Quat& rotation) const override;

 protected:
  // Local offset of the shape's centre.
  virtual Vec3 local_center() const { return Vec3(0.0f); }
};

class BoxCollider : public Collider {
 public:
  Vec3 center{0.0f};
  Vec3 size{1.0f};

  static void describe(TypeBuilder<BoxCollider>& t);
  bool build_shape(BodyShape& out, Vec3 scale, bool first_build) override;

 protected:
  Vec3 local_center() const override { return center; }
};

class SphereCollider : public Collider {
 public:
  Vec3 center{0.0f};
  float radius = 0.5f;

  static void describe(TypeBuilder<SphereCollider>& t);
  bool build_shape(BodyShape& out, Vec3 scale, bool first_build) override;

 protected:
  Vec3 local_center() const override { return center; }
};

class CapsuleCollider : public Collider {
 public:
  Vec3 center{0.0f};
  float radius = 0.5f;
  float height = 2.0f;  // end to end, caps included
  int direction = 1;    // 0, 1, 2: along x, y, z

  static void describe(TypeBuilder<CapsuleCollider>& t);
  bool build_shape(BodyShape& out, Vec3 scale, bool first_build) override;

 protected:
  Vec3 local_center() const override { return center; }
};

class MeshCollider : public Collider {
 public:
  std::string mesh;  // a mesh of the world's assets

  static void describe(TypeBuilder<MeshCollider>& t);
  bool build_shape(BodyShape& out, Vec3 scale, bool first_build) override;
};

// The height field of the `Terrain` on the same object, placed by the terrain alone.
class TerrainCollider : public Collider {
 public:
  static void describe(TypeBuilder<TerrainCollider>& t);
  bool build_shape(BodyShape& out, Vec3 scale, bool first_build) override;
  void body_pose(Vec3& position, Quat& rotation) const override;
};

}  // namespace engine
