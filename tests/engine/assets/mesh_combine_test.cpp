/*
 * Builds one-triangle meshes in code and checks how combining lays their arrays end to end, and
 * how clearing and blend shapes treat a mesh. Each part adds three vertices, so part n of those
 * actually used starts at vertex 3n, and the expected indices follow from that.
 */
#include "engine/assets/mesh.hpp"

#include <gtest/gtest.h>

namespace {

using engine::CombineEntry;
using engine::Mat4;
using engine::Mesh;
using engine::Vec3;

Mesh triangle(float x, int bind_poses) {
  Mesh m;
  m.vertices = {{x, 0, 0}, {x + 1, 0, 0}, {x, 1, 0}};
  m.triangles = {0, 1, 2};
  m.bind_poses.assign(bind_poses, Mat4(1.0f));
  if (bind_poses > 0) {
    m.bone_weights.resize(3);
    m.bone_weights[2].bone_index = {0, 1, 0, 0};
  }
  m.recalculate_bounds();
  return m;
}

TEST(CombineMeshes, SkeletonsStayApartAndAttributesLineUp) {
  Mesh a = triangle(0, 2), b = triangle(5, 3), c = triangle(10, 0);
  b.normals.assign(3, Vec3(0, 0, 1));
  b.colors.assign(3, engine::Vec4(0.5f));
  // The null entry must add nothing: b still starts at vertex 3 and c at vertex 6.
  const CombineEntry entries[] = {{&a}, {nullptr}, {&b}, {&c}};
  const Mesh m = engine::combine_meshes(entries);
  ASSERT_EQ(m.vertex_count(), 9u);
  EXPECT_EQ(m.bind_poses.size(), 5u);
  ASSERT_EQ(m.bone_weights.size(), 9u);
  EXPECT_EQ(m.bone_weights[2].bone_index, (std::array<int, 4>{0, 1, 0, 0}));
  // Bone indices shift by the bind poses placed before the part: a brings 2, so b's {0, 1, 0, 0}
  // becomes {2, 3, 2, 2}.
  EXPECT_EQ(m.bone_weights[5].bone_index, (std::array<int, 4>{2, 3, 2, 2}));
  EXPECT_EQ(m.bone_weights[8].bone_index, (std::array<int, 4>{5, 5, 5, 5})) << "an unskinned part follows";
  ASSERT_EQ(m.normals.size(), 9u);
  EXPECT_EQ(m.normals[0], Vec3(0.0f));
  EXPECT_EQ(m.normals[3], Vec3(0, 0, 1));
  ASSERT_EQ(m.colors.size(), 9u);
  EXPECT_EQ(m.colors[0], engine::Vec4(1.0f));
  EXPECT_TRUE(m.uv.empty());
  EXPECT_EQ(m.triangles, (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(m.sub_mesh_count(), 1u);
  EXPECT_EQ(m.bounds.max().x, 11.0f);
}

TEST(CombineMeshes, SubMeshesAndTransformsAsAsked) {
  Mesh a = triangle(0, 0), b = triangle(0, 0);
  b.normals.assign(3, Vec3(1, 0, 0));
  b.triangles = {0, 1, 2, 2, 1, 0};
  b.sub_meshes = {{0, 3}, {3, 3}};
  const Mat4 turn =
      glm::translate(Mat4(1.0f), Vec3(0, 0, 4)) * glm::rotate(Mat4(1.0f), glm::radians(90.0f), Vec3(0, 1, 0));
  const CombineEntry entries[] = {{&a}, {&b, turn}};

  const Mesh kept = engine::combine_meshes(entries, {.merge_sub_meshes = false, .apply_transforms = true});
  // Without sub-meshes, a counts as one range {0, 3}; b's two ranges then move up by a's 3
  // indices.
  EXPECT_EQ(kept.sub_meshes, (std::vector<engine::SubMesh>{{0, 3}, {3, 3}, {6, 3}}));
  // Vertex 4 is b's (1, 0, 0): the quarter turn about y takes it to (0, 0, -1), and the shift of 4
  // gives z = 3. The normal turns too but is not shifted.
  EXPECT_NEAR(kept.vertices[4].z, 3.0f, 1e-6f);
  EXPECT_NEAR(kept.normals[3].z, -1.0f, 1e-6f);

  const Mesh plain = engine::combine_meshes(entries, {.merge_sub_meshes = true, .apply_transforms = false});
  EXPECT_TRUE(plain.sub_meshes.empty());
  EXPECT_EQ(plain.vertices[4], b.vertices[1]);
}

TEST(MeshOperations, ClearKeepsOnlyTheNameAndShapesGatherFramesByName) {
  Mesh m = triangle(0, 2);
  m.name = "body";
  m.add_blend_shape_frame("fat", 0.5f, {}, {}, {});
  m.add_blend_shape_frame("thin", 1.0f, {}, {}, {});
  m.add_blend_shape_frame("fat", 1.0f, {}, {}, {});
  // An index counts distinct names in the order first added, so the second "fat" frame joins shape
  // 0.
  EXPECT_EQ(m.blend_shape_index("thin"), 1);
  EXPECT_EQ(m.blend_shape_index("tall"), -1);
  EXPECT_EQ(m.blend_shapes[0].frames.size(), 2u);
  m.clear();
  EXPECT_EQ(m.name, "body");
  EXPECT_TRUE(m.vertices.empty() && m.triangles.empty() && m.bind_poses.empty() && m.bone_weights.empty() &&
              m.blend_shapes.empty());
}

}  // namespace
