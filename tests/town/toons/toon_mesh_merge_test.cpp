/*
 * Checks how skinned meshes are merged, baked from a toon's children, packed into an atlas and
 * welded, using small meshes built in memory. part() derives positions, bone indices and texture
 * coordinates from the vertex number, so a merged vertex can be traced back by its offset, the
 * parts being laid end to end in list order. The merge and bake tests work on objects in the
 * fixture's world and read its log to confirm a refusal, along with the state that must stay
 * untouched. The weld tests need no world and compare a bare mesh with a copy taken before the
 * call.
 */
#include "town/toons/toon_mesh_merge.hpp"

#include "tests/support/world_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace town {
namespace {

using engine::BoneWeight;
using engine::Mat4;
using engine::Mesh;
using engine::SkinnedMeshRenderer;
using engine::Vec2;
using engine::Vec3;

// A strip of `n` vertices skinned to `bones` bones; vertex j leans on bones j, j+1, j+2, j+3 (wrapped).
Mesh part(const std::string& name, int n, int bones, float x = 0.0f) {
  Mesh m;
  m.name = name;
  for (int j = 0; j < n; ++j) {
    m.vertices.push_back({x + static_cast<float>(j), 0.0f, 0.0f});
    // The first four vertices get (0, 1), (1, 0), (0, 0) and (1, 1), the corners of the texture
    // square; the atlas test samples at those corners.
    m.uv.push_back({static_cast<float>(j % 2), static_cast<float>(j % 3 == 0)});
    BoneWeight w;
    // The modulo needs at least one bone. With 2 bones, vertex 0 leans on 0, 1, 0, 1.
    for (int k = 0; k < 4; ++k) w.bone_index[k] = (j + k) % bones;
    w.weight = {0.4f, 0.3f, 0.2f, 0.1f};
    m.bone_weights.push_back(w);
  }
  for (int j = 0; j + 2 < n; ++j) {
    for (int k : {j, j + 1, j + 2}) m.triangles.push_back(static_cast<std::uint32_t>(k));
  }
  for (int b = 0; b < bones; ++b) m.bind_poses.push_back(glm::translate(Mat4(1.0f), Vec3(0.0f, -float(b), 0.0f)));
  m.recalculate_bounds();
  return m;
}

class MergeTest : public testing_support::WorldTest {
 protected:
  SkinnedMeshRenderer& renderer() { return world->create_object("toon").add_component<SkinnedMeshRenderer>(); }
  std::vector<engine::ObjectRef> skeleton(int n) {
    std::vector<engine::ObjectRef> bones;
    for (int b = 0; b < n; ++b) bones.push_back(world->create_object("bone" + std::to_string(b)).ref());
    return bones;
  }
};

// Both parts carry the same 30 bind poses, so one set is kept and bone indices are copied
// unshifted, while the second part's triangle indices move up by 100. Part b spans x = 200 to 249,
// so the bounds show that both parts were counted.
TEST_F(MergeTest, PartsKeepTheirBoneIndicesOverOneSetOfBindPoses) {
  const Mesh a = part("a", 100, 30), b = part("b", 50, 30, 200.0f);
  SkinnedMeshRenderer& r = renderer();
  const auto bones = skeleton(30);
  auto material = std::make_shared<engine::Material>();
  const Mesh* meshes[] = {&a, &b};
  SkinnedMeshCombine(r, {}, material, bones, meshes);

  ASSERT_TRUE(r.shared_mesh());
  const Mesh& m = *r.shared_mesh();
  EXPECT_EQ(m.name, "toonMsh");
  ASSERT_EQ(m.vertex_count(), 150u);
  EXPECT_EQ(m.bind_poses.size(), 30u);
  EXPECT_EQ(m.bind_poses, a.bind_poses);
  for (int j = 0; j < 100; ++j) EXPECT_EQ(m.bone_weights[j], a.bone_weights[j]) << j;
  for (int j = 0; j < 50; ++j) EXPECT_EQ(m.bone_weights[100 + j], b.bone_weights[j]) << j;
  EXPECT_EQ(m.vertices[100], b.vertices[0]);
  EXPECT_EQ(m.triangle_count(), a.triangle_count() + b.triangle_count());
  // Part a has 98 triangles and fills entries 0 to 293; entry 294 is b's first index, 0 + 100.
  EXPECT_EQ(m.triangles[a.triangles.size()], 100u);
  EXPECT_EQ(m.sub_mesh_count(), 1u);
  // Without rectangles the texture coordinates are the parts' own.
  EXPECT_EQ(m.uv[100], b.uv[0]);
  EXPECT_EQ(m.bounds.min().x, 0.0f);
  EXPECT_EQ(m.bounds.max().x, 249.0f);
  EXPECT_EQ(r.material, material);
  EXPECT_EQ(r.bones, bones);
  EXPECT_FALSE(r.root_bone);
  EXPECT_TRUE(m.blend_shapes.empty());
}

// A rectangle is x, y, width, height, and a coordinate becomes the origin plus the coordinate
// times the size. In the right half, 0.5 across becomes 0.5 + 0.5 * 0.5 = 0.75.
TEST_F(MergeTest, RectanglesMoveEachPartsTextureSquare) {
  Mesh a = part("a", 4, 2), b = part("b", 4, 2);
  b.uv = {{1.0f, 1.0f}, {0.0f, 0.0f}, {0.5f, 0.5f}, {0.0f, 1.0f}};
  SkinnedMeshRenderer& r = renderer();
  const Mesh* meshes[] = {&a, &b};
  const UvRect rects[] = {{0.0f, 0.0f, 0.5f, 1.0f}, {0.5f, 0.0f, 0.5f, 1.0f}};
  SkinnedMeshCombine(r, {}, nullptr, skeleton(2), meshes, rects);
  const std::vector<Vec2>& uv = r.shared_mesh()->uv;
  EXPECT_EQ(uv[4], Vec2(1.0f, 1.0f));
  EXPECT_EQ(uv[5], Vec2(0.5f, 0.0f));
  EXPECT_EQ(uv[6], Vec2(0.75f, 0.5f));
  EXPECT_EQ(uv[0], Vec2(a.uv[0].x * 0.5f, a.uv[0].y));
}

// A merged shape has a delta for each of the 3 + 4 + 5 = 12 vertices, zero where a part lacks the
// shape. Of the two smile frames the last one, at weight 1, is kept; the 9s of the earlier frame
// would show if it were taken instead.
TEST_F(MergeTest, ABlendShapeOfOnePartIsZeroOnTheOthers) {
  Mesh a = part("a", 3, 2), b = part("b", 4, 2), c = part("c", 5, 2);
  const std::vector<Vec3> first(4, Vec3(9.0f)), last{{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};
  b.add_blend_shape_frame("smile", 0.5f, first, first, first);
  // The empty tangent list must come out as zeros for the whole mesh, not as an empty list.
  b.add_blend_shape_frame("smile", 1.0f, last, last, {});
  a.add_blend_shape_frame("blink", 1.0f, std::vector<Vec3>(3, Vec3(0, 1, 0)), {}, {});
  c.add_blend_shape_frame("blink", 1.0f, std::vector<Vec3>(5, Vec3(0, 2, 0)), {}, {});
  SkinnedMeshRenderer& r = renderer();
  const Mesh* meshes[] = {&a, &b, &c};
  SkinnedMeshCombine(r, {}, nullptr, skeleton(2), meshes);

  const Mesh& m = *r.shared_mesh();
  ASSERT_EQ(m.blend_shapes.size(), 2u);
  EXPECT_EQ(m.blend_shapes[0].name, "blink");
  const engine::BlendShape& smile = m.blend_shapes[1];
  EXPECT_EQ(smile.name, "smile");
  ASSERT_EQ(smile.frames.size(), 1u);
  EXPECT_EQ(smile.frames[0].weight, 1.0f);
  ASSERT_EQ(smile.frames[0].delta_vertices.size(), 12u);
  for (int j = 0; j < 12; ++j) {
    // Part b follows the 3 vertices of a, so it covers merged vertices 3 to 6.
    const bool in_b = j >= 3 && j < 7;
    EXPECT_EQ(smile.frames[0].delta_vertices[j], in_b ? last[j - 3] : Vec3(0.0f)) << j;
    EXPECT_EQ(smile.frames[0].delta_normals[j], in_b ? last[j - 3] : Vec3(0.0f)) << j;
    EXPECT_EQ(smile.frames[0].delta_tangents[j], Vec3(0.0f)) << j;
  }
  const engine::BlendShapeFrame& blink = m.blend_shapes[0].frames[0];
  // The two blink shapes join into one by name: entry 0 comes from a, entry 3 is b's first and
  // stays zero, entry 11 is c's last.
  EXPECT_EQ(blink.delta_vertices[0], Vec3(0, 1, 0));
  EXPECT_EQ(blink.delta_vertices[3], Vec3(0.0f));
  EXPECT_EQ(blink.delta_vertices[11], Vec3(0, 2, 0));
}

// Parts that cannot share the bone list would draw torn: the renderer keeps what it had.
TEST_F(MergeTest, PartsOfAnotherSkeletonLeaveTheRendererAlone) {
  Mesh a = part("a", 4, 30), other = part("other", 4, 20), stray = part("stray", 4, 30);
  // Valid indices for 30 bones are 0 to 29, so 30 is the first bad one. The bind pose count of
  // this part is right, so the fault lies in a single vertex.
  stray.bone_weights[2].bone_index[1] = 30;
  struct Case {
    const Mesh* second;
    const char* why;
  } cases[] = {{&other, "has 20 bind poses for 30 bones"}, {&stray, "names bone 30 of 30"}};
  for (const Case& c : cases) {
    SkinnedMeshRenderer& r = renderer();
    // An empty mesh acts as a marker: comparing pointers afterwards shows whether the renderer's
    // mesh was replaced.
    auto kept = std::make_shared<Mesh>();
    r.shared_mesh() = kept;
    const Mesh* meshes[] = {&a, c.second};
    SkinnedMeshCombine(r, {}, nullptr, skeleton(30), meshes);
    EXPECT_EQ(r.shared_mesh(), kept) << c.why;
    EXPECT_TRUE(world->log.contains(c.why)) << c.why;
  }
}

// An empty list is a silent no-op, but a list of nothing but null pointers is reported. The
// empty-log check therefore has to stand before the second call.
TEST_F(MergeTest, NoMeshesOrOnlyMissingOnesChangeNothing) {
  SkinnedMeshRenderer& r = renderer();
  auto kept = std::make_shared<Mesh>();
  r.shared_mesh() = kept;
  SkinnedMeshCombine(r, {}, nullptr, skeleton(2), {});
  EXPECT_EQ(r.shared_mesh(), kept);
  EXPECT_TRUE(world->log.captured().empty());
  const Mesh* missing[] = {nullptr, nullptr};
  SkinnedMeshCombine(r, {}, nullptr, skeleton(2), missing);
  EXPECT_EQ(r.shared_mesh(), kept);
  EXPECT_TRUE(world->log.contains("every mesh is missing"));
}

// A null entry takes no vertex range: a fills 0 to 4 and c starts at 5.
TEST_F(MergeTest, AMissingMeshInTheListAddsNoVertices) {
  const Mesh a = part("a", 5, 3), c = part("c", 4, 3);
  SkinnedMeshRenderer& r = renderer();
  const Mesh* meshes[] = {nullptr, &a, nullptr, &c};
  SkinnedMeshCombine(r, {}, nullptr, skeleton(3), meshes);
  const Mesh& m = *r.shared_mesh();
  ASSERT_EQ(m.vertex_count(), 9u);
  EXPECT_EQ(m.bone_weights[5], c.bone_weights[0]);
  EXPECT_EQ(m.bind_poses.size(), 3u);
}

// Head, chest and legs give 6 + 7 + 3 = 16 vertices; the hidden hat's 5 are left out. The head's
// object is reused under the new name with another material, and refs to the removed parts test
// false afterwards.
TEST_F(MergeTest, BakeToonMeshKeepsTheFirstShownPartAndRemovesTheOthers) {
  engine::SceneObject& toon = world->create_object("toon");
  const auto bones = skeleton(4);
  struct Part {
    const char* name;
    int vertices;
    bool shown;
  } parts[] = {{"head", 6, true}, {"hat", 5, false}, {"chest", 7, true}, {"legs", 3, true}};
  std::vector<engine::ObjectRef> objects;
  for (const Part& p : parts) {
    engine::SceneObject& o = world->create_object(p.name, &toon);
    auto& r = o.add_component<SkinnedMeshRenderer>();
    r.shared_mesh() = std::make_shared<Mesh>(part(p.name, p.vertices, 4));
    r.bones = bones;
    r.material = std::make_shared<engine::Material>();
    o.set_active(p.shown);
    objects.push_back(o.ref());
  }
  // Read before the bake, which puts another material on this renderer.
  const auto head_material = objects[0]->get_component<SkinnedMeshRenderer>()->material;

  const std::shared_ptr<Mesh> merged = BakeToonMesh(toon);
  ASSERT_TRUE(merged);
  EXPECT_EQ(merged->vertex_count(), 16u);
  EXPECT_EQ(objects[0]->name, "MergedSMR");
  auto* kept = objects[0]->get_component<SkinnedMeshRenderer>();
  EXPECT_EQ(kept->shared_mesh(), merged);
  EXPECT_NE(kept->material, head_material);
  EXPECT_TRUE(objects[1]) << "a hidden part is not merged nor removed";
  EXPECT_FALSE(objects[2]);
  EXPECT_FALSE(objects[3]);
}

TEST_F(MergeTest, BakeToonMeshWithoutShownPartsLogsAndKeepsTheToon) {
  engine::SceneObject& toon = world->create_object("bare");
  world->create_object("hat", &toon).add_component<SkinnedMeshRenderer>().game_object().set_active(false);
  EXPECT_FALSE(BakeToonMesh(toon));
  EXPECT_TRUE(world->log.contains("BakeToonMesh on \"/bare\": no shown skinned part"));
}

// A toon of two textured parts and one drawn by its colours: the merged material draws the atlas,
// each part's texture coordinates land in its rectangle, and each rectangle holds that part's texels.
TEST_F(MergeTest, BakeToonMeshInAtlasPacksThePartsTexturesIntoOne) {
  auto& assets = world->singleton<engine::Assets>();
  // Each image is one flat red value, which identifies its part when the atlas is sampled.
  const auto plain = [&](const std::string& name, int w, int h, std::uint8_t red) {
    engine::Image img;
    img.name = name;
    img.width = w;
    img.height = h;
    for (int i = 0; i < w * h; ++i) img.rgba.insert(img.rgba.end(), {red, 0, 0, 255});
    assets.add_texture(name, img);
  };
  plain("head.png", 32, 32, 10);
  plain("chest.png", 64, 16, 20);
  engine::SceneObject& toon = world->create_object("toon");
  const auto bones = skeleton(4);
  const char* textures[] = {"head.png", "chest.png", nullptr};
  std::vector<Mesh> meshes;
  for (int i = 0; i < 3; ++i) {
    engine::SceneObject& o = world->create_object("part" + std::to_string(i), &toon);
    auto& r = o.add_component<SkinnedMeshRenderer>();
    meshes.push_back(part(o.name, 4, 4));
    r.shared_mesh() = std::make_shared<Mesh>(meshes.back());
    r.bones = bones;
    r.material = std::make_shared<engine::Material>("toon");
    if (textures[i]) r.material->set_texture("_MainTex", engine::TextureRef{textures[i]});
  }
  const std::shared_ptr<Mesh> merged = BakeToonMeshInAtlas(toon, 128);
  ASSERT_TRUE(merged);
  auto* kept = toon.find_child("MergedSMR")->get_component<SkinnedMeshRenderer>();
  const std::string atlas_name = kept->material->textures.at("_MainTex").name;
  const auto atlas = assets.texture(atlas_name, world->log);
  ASSERT_TRUE(atlas);
  ASSERT_EQ(atlas->width, 128);
  const std::uint8_t reds[] = {10, 20, 255};
  for (std::size_t i = 0; i < 3; ++i) {
    for (std::size_t j = 0; j < 4; ++j) {
      const Vec2 uv = merged->uv[i * 4 + j];
      const Vec2 own = meshes[i].uv[j];
      // The part's far corner lands on its rectangle's far edge: step back half a texel to sample it.
      const int x = std::min(static_cast<int>(uv.x * 128.0f - own.x * 0.5f), 127);
      // With a rectangle ending at texel 32, own.y = 1 gives 32 - 0.5 = 31.5, which truncates to
      // 31, still inside. At own.y = 0 no step is needed, as the near edge belongs to the
      // rectangle.
      const int y = std::min(static_cast<int>(uv.y * 128.0f - own.y * 0.5f), 127);
      EXPECT_EQ(atlas->rgba[(static_cast<std::size_t>(y) * 128 + x) * 4], reds[i]) << "part " << i << ", vertex " << j;
    }
  }
  // GoogleTest evaluates the streamed message on failure alone, so front() is not called on an
  // empty log.
  EXPECT_TRUE(world->log.captured().empty()) << world->log.captured().front();
}

// Two 64 x 64 images need 128 texels in one direction, so 96 holds one of them. Both parts name
// the same texture yet count as two images. The toon must come through unchanged, with both
// children and no merged object.
TEST_F(MergeTest, BakeToonMeshInAtlasTooSmallLogsAndMergesNothing) {
  engine::Image big;
  big.width = big.height = 64;
  big.rgba.assign(64 * 64 * 4, 255);
  world->singleton<engine::Assets>().add_texture("big.png", big);
  engine::SceneObject& toon = world->create_object("toon");
  const auto bones = skeleton(4);
  for (int i = 0; i < 2; ++i) {
    auto& r = world->create_object("part" + std::to_string(i), &toon).add_component<SkinnedMeshRenderer>();
    r.shared_mesh() = std::make_shared<Mesh>(part("p", 4, 4));
    r.bones = bones;
    r.material = std::make_shared<engine::Material>("toon");
    r.material->set_texture("_MainTex", engine::TextureRef{"big.png"});
  }
  EXPECT_FALSE(BakeToonMeshInAtlas(toon, 96));
  EXPECT_TRUE(
      world->log.contains("BakeToonMesh on \"/toon\": 1 of 2 images do not fit a 96 x 96 atlas; nothing merged"));
  EXPECT_EQ(world->log.captured().size(), 1u);
  EXPECT_EQ(toon.child_count(), 2u);
  EXPECT_EQ(toon.find_child("MergedSMR"), nullptr);
}

// 24 corners, four per face, on 8 positions; every face two triangles.
Mesh split_cube() {
  Mesh m;
  const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int a = 0; a < 3; ++a) {
    for (float side : {-0.5f, 0.5f}) {
      // The normal is the axis scaled to length 1, and u and v are the next two axes in cyclic
      // order: a = 0 with side = -0.5 gives normal (-1, 0, 0), u along y and v along z.
      const Vec3 n = axes[a] * side * 2.0f, u = axes[(a + 1) % 3], v = axes[(a + 2) % 3];
      const auto base = static_cast<std::uint32_t>(m.vertices.size());
      for (int k = 0; k < 4; ++k) {
        // Bit 0 of k picks the side along u and bit 1 the side along v, so the two triangles of a
        // face share the diagonal from corner 1 to corner 2.
        const float su = (k & 1) ? 0.5f : -0.5f, sv = (k & 2) ? 0.5f : -0.5f;
        m.vertices.push_back(n * 0.5f + u * su + v * sv);
        m.normals.push_back(n);
        m.uv.push_back({su + 0.5f, sv + 0.5f});
      }
      for (std::uint32_t k : {0u, 1u, 2u, 2u, 1u, 3u}) m.triangles.push_back(base + k);
    }
  }
  return m;
}

// Each position occurs on three faces, so 24 corners collapse to 8. The triangles keep their
// number and order, so each index entry must still lead to the position it had before. Normals and
// texture coordinates are dropped, since one welded vertex cannot hold three faces' values.
TEST(WeldVerts, ACubeOf24CornersWeldsTo8) {
  Mesh m = split_cube();
  m.name = "cube";
  const Mesh before = m;
  ASSERT_TRUE(WeldVerts(m, 0.5f, 1.0f));
  ASSERT_EQ(m.vertex_count(), 8u);
  ASSERT_EQ(m.triangle_count(), 12u);
  for (std::size_t t = 0; t < m.triangles.size(); ++t) {
    EXPECT_EQ(m.vertices[m.triangles[t]], before.vertices[before.triangles[t]]) << t;
  }
  EXPECT_EQ(m.vertices[0], before.vertices[0]);
  EXPECT_TRUE(m.normals.empty());
  EXPECT_TRUE(m.uv.empty());
  EXPECT_EQ(m.name, "cube");
}

struct PairCase {
  const char* name;
  Vec3 a, b;
  float step;
  std::size_t kept;
};
void PrintTo(const PairCase& c, std::ostream* os) { *os << c.name; }

class WeldPairs : public ::testing::TestWithParam<PairCase> {};

// An anchor at the origin fixes the grid's start 0.111111 below it: the border between the first two
// buckets of step 1 lies at x = 0.888889.
TEST_P(WeldPairs, CloseVerticesOfOneBucketMerge) {
  const PairCase& c = GetParam();
  Mesh m;
  m.vertices = {Vec3(0.0f), c.a, c.b};
  m.triangles = {0, 1, 2};
  m.normals.assign(3, Vec3(0, 1, 0));
  m.bone_weights.resize(3);
  m.bind_poses.resize(2);
  ASSERT_TRUE(WeldVerts(m, 100.0f, c.step));
  EXPECT_EQ(m.vertex_count(), c.kept);
  // When b joins a, its index 2 becomes 1 and the triangle turns into 0, 1, 1, which stays in the
  // list although it has no area.
  EXPECT_EQ(m.triangles, (std::vector<std::uint32_t>{0, 1, c.kept == 2 ? 1u : 2u}));
  EXPECT_TRUE(m.bone_weights.empty());
  EXPECT_TRUE(m.bind_poses.empty());
  EXPECT_TRUE(m.normals.empty());
}

// Distance and bucket both count: 0.87 and 0.9 are close enough to merge but lie on either side of
// 0.888889. The names spell 0.03 as 0_03 because GoogleTest accepts letters, digits and
// underscores there.
INSTANTIATE_TEST_SUITE_P(Cases, WeldPairs,
                         ::testing::Values(PairCase{"apart_0_03_merge", {5, 0, 0}, {5.03f, 0, 0}, 10.0f, 2},
                                           PairCase{"apart_0_04_stay", {5, 0, 0}, {5.04f, 0, 0}, 10.0f, 3},
                                           PairCase{"identical_on_a_fine_grid", {5, 5, 5}, {5, 5, 5}, 0.001f, 2},
                                           PairCase{"across_a_bucket_border", {0.87f, 0, 0}, {0.9f, 0, 0}, 1.0f, 3},
                                           PairCase{
                                               "same_bucket_near_its_border", {0.85f, 0, 0}, {0.87f, 0, 0}, 1.0f, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// Vertex 1 is 0.05 from vertex 0, out of reach, so both are kept. Vertex 2 is 0.025 from each and
// goes to the earlier one, which turns indices 2, 1, 0 into 0, 1, 0.
TEST(WeldVerts, TheFirstKeptVertexWithinReachWins) {
  Mesh m;
  m.vertices = {{0, 0, 0}, {0.05f, 0, 0}, {0.025f, 0, 0}};
  m.triangles = {2, 1, 0};
  ASSERT_TRUE(WeldVerts(m, 0.0f, 10.0f));
  EXPECT_EQ(m.vertex_count(), 2u);
  EXPECT_EQ(m.triangles, (std::vector<std::uint32_t>{0, 1, 0}));
}

TEST(WeldVerts, BadInputLeavesTheMeshAsItWas) {
  const float nan = std::nanf("");
  struct Case {
    const char* name;
    Vec3 corner;
    std::uint32_t index;
    float step;
  } cases[] = {{"zero_step", {0, 0, 0}, 0, 0.0f},
               {"negative_step", {0, 0, 0}, 0, -1.0f},
               {"nan_step", {0, 0, 0}, 0, nan},
               {"nan_position", {nan, 0, 0}, 0, 1.0f},
               {"grid_too_fine", {1e30f, 0, 0}, 0, 1e-6f},
               {"index_past_the_end", {0, 0, 0}, 24, 1.0f}};
  for (const Case& c : cases) {
    Mesh m = split_cube();
    m.vertices[3] = c.corner;
    // A case index of 0 means the cube's own index stays; 24 is one past the last corner.
    m.triangles[5] = c.index ? c.index : m.triangles[5];
    const Mesh before = m;
    EXPECT_FALSE(WeldVerts(m, 0.0f, c.step)) << c.name;
    // Positions are compared by count because NaN does not equal itself, which would fail the
    // nan_position case even on an untouched mesh.
    EXPECT_EQ(m.vertices.size(), before.vertices.size()) << c.name;
    EXPECT_EQ(m.triangles, before.triangles) << c.name;
    EXPECT_EQ(m.normals.size(), before.normals.size()) << c.name;
  }
}

// Having no vertices counts as success, and leftover attribute data is still cleared.
TEST(WeldVerts, AnEmptyMeshStaysEmpty) {
  Mesh m;
  m.uv.push_back({1, 1});
  EXPECT_TRUE(WeldVerts(m, 0.0f, 1.0f));
  EXPECT_TRUE(m.vertices.empty());
  EXPECT_TRUE(m.uv.empty());
}

}  // namespace
}  // namespace town
