#pragma once
// Triangle meshes shared by rendering, collision and the components that read geometry, with the
// skinning data of characters: bone weights, bind poses, blend shapes and sub-meshes.
#include "engine/core/math.hpp"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct Bounds {
  Vec3 center{0.0f};
  Vec3 extents{0.0f};
  Vec3 min() const { return center - extents; }
  Vec3 max() const { return center + extents; }
  // Grows to enclose `other` as well.
  void encapsulate(const Bounds& other);
};

// Four influences per vertex: indices into the skinned renderer's bone list and their weights.
struct BoneWeight {
  std::array<int, 4> bone_index{0, 0, 0, 0};
  std::array<float, 4> weight{0.0f, 0.0f, 0.0f, 0.0f};
  bool operator==(const BoneWeight&) const = default;
};

// One keyed state of a blend shape: per-vertex deltas, reached at `weight` (0 to 1 in the last frame).
struct BlendShapeFrame {
  float weight = 1.0f;
  std::vector<Vec3> delta_vertices;
  std::vector<Vec3> delta_normals;
  std::vector<Vec3> delta_tangents;
};

struct BlendShape {
  std::string name;
  std::vector<BlendShapeFrame> frames;
};

// A range of the triangle list drawn with one material slot.
struct SubMesh {
  std::uint32_t first_index = 0;
  std::uint32_t index_count = 0;
  bool operator==(const SubMesh&) const = default;
};

struct Mesh {
  std::string name;
  std::vector<Vec3> vertices;
  std::vector<Vec3> normals;
  std::vector<Vec4> tangents;
  std::vector<Vec2> uv;
  std::vector<Vec4> colors;
  std::vector<BoneWeight> bone_weights;  // empty, or one per vertex
  std::vector<Mat4> bind_poses;          // one per bone: the inverse of the bone's matrix at binding
  std::vector<BlendShape> blend_shapes;
  std::vector<std::uint32_t> triangles;  // three vertex indices per triangle
  std::vector<SubMesh> sub_meshes;       // empty: the whole triangle list is one sub-mesh
  Bounds bounds;

  std::size_t vertex_count() const { return vertices.size(); }
  std::size_t triangle_count() const { return triangles.size() / 3; }
  std::size_t sub_mesh_count() const { return sub_meshes.empty() ? 1 : sub_meshes.size(); }
  bool skinned() const { return !bone_weights.empty(); }
  void recalculate_bounds();
  void recalculate_normals();
  // Drops every vertex attribute, triangle, bind pose, blend shape and sub-mesh; keeps the name.
  void clear();
  // The index of the blend shape of that name, or -1.
  int blend_shape_index(std::string_view shape) const;
  // Appends a frame to the shape of that name, made when missing; each delta list is empty or one per vertex.
  void add_blend_shape_frame(std::string_view shape, float weight, std::vector<Vec3> delta_vertices,
                             std::vector<Vec3> delta_normals, std::vector<Vec3> delta_tangents);
};

// One mesh of a concatenation and the transform applied to its vertices.
struct CombineEntry {
  const Mesh* mesh = nullptr;  // none: the entry adds nothing
  Mat4 transform{1.0f};
};

struct CombineOptions {
  bool merge_sub_meshes = true;  // one sub-mesh for all, or each entry's own ranges kept
  bool apply_transforms = true;
};

// The meshes of `entries` one after the other. Attributes that only some meshes hold are filled with
// neutral values for the others. Bind poses are concatenated and each mesh's bone indices shifted by
// the bind poses of the meshes before it, so independent skeletons stay apart. Blend shapes are not
// carried: shapes of different meshes meet only by name, which the caller decides.
Mesh combine_meshes(std::span<const CombineEntry> entries, const CombineOptions& options = {});

}  // namespace engine
