/*
 * Checks that a skinned renderer's bone matrices, its cloning and its loading from glTF files
 * agree with one another. The first two tests build objects and meshes by hand. The last two write
 * a SkinnedModel to a temporary directory with write_gltf, point the world's Assets at it and read
 * it back through Models, so writer and reader are tested together. Assets must have its root set
 * before Models is asked for a path. The directories are removed at the end of each test.
 */
#include "engine/render/skinned.hpp"

#include "engine/assets/assets.hpp"
#include "tests/support/world_fixture.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using engine::Mat4;
using engine::Mesh;
using engine::SkinnedMeshRenderer;
using engine::Vec3;

class Skinned : public testing_support::WorldTest {};

// Bones that moved with the renderer's object leave the skin as bound; a bone that moved alone moves
// its vertices; a destroyed bone reads as the identity.
TEST_F(Skinned, BoneMatricesTakeTheBindSpaceToTheObjectsSpace) {
  engine::SceneObject& toon = world->create_object("toon");
  engine::SceneObject& arm = world->create_object("arm", &toon);
  engine::SceneObject& hand = world->create_object("hand", &arm);
  arm.set_local_position({1, 2, 0});
  hand.set_local_position({0, 1, 0});
  auto& r = world->create_object("skin", &toon).add_component<SkinnedMeshRenderer>();
  auto mesh = std::make_shared<Mesh>();
  // Taken while toon is still at the origin, so world space here equals toon's space: arm is bound
  // at (1, 2, 0) and hand at (1, 2, 0) + (0, 1, 0) = (1, 3, 0). Moving toon before this line would
  // put its pose into the bind.
  mesh->bind_poses = {glm::inverse(arm.local_to_world()), glm::inverse(hand.local_to_world())};
  r.own_mesh = mesh;
  r.bones = {arm.ref(), hand.ref()};
  toon.set_position({5, 0, 3});
  toon.set_rotation(engine::euler(0, 90, 0));

  std::vector<Mat4> m;
  r.bone_matrices(m);
  ASSERT_EQ(m.size(), 2u);
  const Vec3 p = Vec3(m[1] * engine::Vec4(1, 3, 0, 1));
  EXPECT_NEAR(glm::distance(p, Vec3(1, 3, 0)), 0.0f, 1e-5f);

  // One more unit of local y on hand alone carries the vertex bound at (1, 3, 0) to (1, 4, 0). The
  // result is in the skin object's space, so toon's own position and quarter turn do not show in
  // it.
  hand.set_local_position({0, 2, 0});
  r.bone_matrices(m);
  EXPECT_NEAR(glm::distance(Vec3(m[1] * engine::Vec4(1, 3, 0, 1)), Vec3(1, 4, 0)), 0.0f, 1e-5f);
  world->destroy_immediate(hand);
  r.bone_matrices(m);
  EXPECT_EQ(m[1], Mat4(1.0f));
}

TEST_F(Skinned, AClonedToonSharesItsMeshAndFollowsItsOwnBones) {
  engine::SceneObject& toon = world->create_object("toon");
  engine::SceneObject& bone = world->create_object("bone", &toon);
  auto& r = world->create_object("skin", &toon).add_component<SkinnedMeshRenderer>();
  r.own_mesh = std::make_shared<Mesh>();
  r.bones = {bone.ref()};
  r.root_bone = bone.ref();
  // References that point inside the cloned tree must be redirected to the copies, while the mesh
  // stays one object held by both renderers.
  engine::SceneObject& copy = world->clone(toon);
  auto* cr = copy.find_child("skin")->get_component<SkinnedMeshRenderer>();
  ASSERT_TRUE(cr);
  EXPECT_EQ(cr->shared_mesh(), r.shared_mesh());
  ASSERT_EQ(cr->bones.size(), 1u);
  EXPECT_EQ(cr->bones[0].get(), copy.find_child("bone"));
  EXPECT_EQ(cr->root_bone.get(), copy.find_child("bone"));
}

TEST_F(Skinned, AModelFileBecomesObjectsWithTheirRenderers) {
  // The process id keeps test processes that run at the same time out of each other's directories.
  const fs::path root = fs::temp_directory_path() / ("town_models_" + std::to_string(::getpid()));
  fs::create_directories(root / "models");
  world->singleton<engine::Assets>().set_root(root);
  engine::SkinnedModel model;
  // Each node gives its name, the index of its parent (-1 for none) and an optional position.
  // Hat's parent 1 is hips, whose parent 0 is rig, hence the path /toon/rig/hips/hat below; rig
  // and body are toon's two children.
  model.nodes = {{"rig", -1}, {"hips", 0, {0, 1, 0}}, {"body", -1}, {"hat", 1}};
  engine::ModelMesh body, hat;
  body.node = 2;
  body.bones = {1};
  body.mesh.name = "body";
  body.mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  body.mesh.triangles = {0, 1, 2};
  body.mesh.bone_weights.assign(3, {{0, 0, 0, 0}, {1, 0, 0, 0}});
  body.mesh.bind_poses = {glm::translate(Mat4(1.0f), Vec3(0, -1, 0))};
  hat.node = 3;
  hat.mesh = body.mesh;
  hat.mesh.name = "hat";
  hat.mesh.bone_weights.clear();
  hat.mesh.bind_poses.clear();
  // A face on the rig: unskinned, but its shapes want a skinned renderer, at the file's weights.
  engine::ModelMesh face;
  face.node = 1;
  face.mesh = hat.mesh;
  face.mesh.name = "face";
  face.mesh.add_blend_shape_frame("blink", 1.0f, std::vector<Vec3>(3, Vec3(0, 0.1f, 0)), {}, {});
  face.mesh.add_blend_shape_frame("smile", 1.0f, std::vector<Vec3>(3, Vec3(0.1f, 0, 0)), {}, {});
  face.blend_shape_weights = {0.0f, 75.0f};
  model.meshes = {body, hat, face};
  engine::AnimationClip lift;
  lift.name = "lift";
  lift.length = 1.0f;
  lift.loop = true;
  // Hips rises from y = 1 to y = 3 in one second, so halfway it stands at 1 + 2 * 0.5 = 2. The
  // path starts below the instance's own object.
  lift.curves.push_back({"rig/hips", {{0.0f, {0, 1, 0}}, {1.0f, {0, 3, 0}}}, {}, {}});
  lift.shapes.push_back({"rig/hips", 0, {{0.0f, 0.0f}, {1.0f, 100.0f}}});
  model.clips = {lift};
  std::ofstream(root / "models/toon.gltf") << engine::write_gltf(model);

  auto& models = world->singleton<engine::Models>();
  const auto loaded = models.get(*world, "models/toon.gltf");
  ASSERT_TRUE(loaded);
  EXPECT_EQ(models.get(*world, "models/toon.gltf"), loaded) << "read once";
  engine::SceneObject& toon = engine::instantiate_model(*world, loaded, "toon", "");
  auto* skin = world->find_path("/toon/body")->get_component<SkinnedMeshRenderer>();
  ASSERT_TRUE(skin);
  ASSERT_EQ(skin->bones.size(), 1u);
  EXPECT_EQ(skin->bones[0].get(), world->find_path("/toon/rig/hips"));
  EXPECT_EQ(skin->shared_mesh()->vertex_count(), 3u);
  auto* rigid = world->find_path("/toon/rig/hips/hat")->get_component<engine::MeshRenderer>();
  ASSERT_TRUE(rigid);
  // Hat has neither bones nor blend shapes, so it must get a renderer that is not a skinned one.
  EXPECT_FALSE(dynamic_cast<SkinnedMeshRenderer*>(rigid));
  auto* face_skin = world->find_path("/toon/rig/hips")->get_component<SkinnedMeshRenderer>();
  ASSERT_TRUE(face_skin);
  ASSERT_EQ(face_skin->blend_shape_weights.size(), 2u);
  EXPECT_NEAR(face_skin->blend_shape_weight(1), 75.0f, 1e-3f);
  EXPECT_EQ(skin->blend_shape_weights.size(), 0u) << "a mesh without shapes has no weights";
  face_skin->set_blend_shape_weight(0, 20.0f);
  face_skin->set_blend_shape_weight(2, 50.0f);
  face_skin->set_blend_shape_weight(-1, 50.0f);
  // The mesh has shapes 0 and 1, so the writes to 2 and -1 must change nothing. The second weight
  // is read back rather than written as 75 because it went through the file and is only known to
  // be near it.
  EXPECT_EQ(face_skin->blend_shape_weights, (std::vector<float>{20.0f, face_skin->blend_shape_weight(1)}))
      << "shapes the mesh lacks are left alone";
  EXPECT_EQ(toon.child_count(), 2u);
  // Brings the one-second clip to about its middle, which overwrites the 20 set on the blink with
  // about 50. Both tolerances allow the same 0.025 s of slack: 0.05 at 2 units a second and 2.5 at
  // 100 a second.
  frames(25);
  EXPECT_NEAR(world->find_path("/toon/rig/hips")->local_position().y, 2.0f, 0.05f) << "the first clip plays";
  EXPECT_NEAR(face_skin->blend_shape_weight(0), 50.0f, 2.5f) << "the clip keys the blink";
  EXPECT_NEAR(face_skin->blend_shape_weight(1), 75.0f, 1e-3f) << "the smile stays at the file's weight";

  EXPECT_FALSE(models.get(*world, "models/none.gltf"));
  EXPECT_FALSE(models.get(*world, "../outside.gltf"));
  EXPECT_EQ(world->log.captured().size(), 2u);
  EXPECT_TRUE(world->log.contains("model \"models/none.gltf\" not loaded"));
  fs::remove_all(root);
}

// The bounds a model is read within are the assets' setting: one set low refuses the file with one line.
TEST_F(Skinned, AModelBeyondTheAssetsModelLimitsIsRefusedWithOneLine) {
  const fs::path root = fs::temp_directory_path() / ("town_model_limits_" + std::to_string(::getpid()));
  fs::create_directories(root / "models");
  engine::Assets& assets = world->singleton<engine::Assets>();
  assets.set_root(root);
  engine::SkinnedModel model;
  model.nodes = {{"rig", -1}, {"hips", 0}, {"hat", 1}};
  engine::ModelMesh hat;
  hat.node = 2;
  hat.mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  hat.mesh.triangles = {0, 1, 2};
  model.meshes = {hat};
  std::ofstream(root / "models/hat.gltf") << engine::write_gltf(model);
  struct Case {
    // Holds the object limit first, then the node limit. Each case lowers one and keeps the other
    // at its default, so the expected line shows which limit refused the three-node file.
    engine::ModelLimits limits;
    const char* line;
  } cases[] = {
      {{engine::default_max_model_objects, 2}, "model \"models/hat.gltf\" not loaded: not read: more than 2 nodes"},
      {{4, engine::default_max_model_nodes},
       "model \"models/hat.gltf\" not loaded: not read: its JSON holds more than 4 objects"},
  };
  for (const Case& c : cases) {
    world->log.clear_captured();
    assets.set_model_limits(c.limits);
    // A new Models for each case, because one that has already read a path answers from what it
    // holds.
    engine::Models models;
    EXPECT_FALSE(models.get(*world, "models/hat.gltf")) << c.line;
    ASSERT_EQ(world->log.captured().size(), 1u) << c.line;
    EXPECT_EQ(world->log.captured()[0], c.line);
  }
  assets.set_model_limits({});
  EXPECT_TRUE(engine::Models().get(*world, "models/hat.gltf")) << "within the default limits";
  fs::remove_all(root);
}

}  // namespace
