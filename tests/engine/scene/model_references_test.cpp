// Scene files name objects that a model instance makes: its bones exist before references resolve.
#include "engine/assets/gltf.hpp"
#include "engine/render/skinned.hpp"
#include "recorder.hpp"
#include "tests/support/world_fixture.hpp"

#include <unistd.h>

#include <filesystem>
#include <fstream>

using namespace testing_support;

namespace {

namespace fs = std::filesystem;

class ModelReferences : public WorldTest {
 protected:
  ModelReferences() {
    register_recorder();
    fs::create_directories(root / "models");
    world->singleton<engine::Assets>().set_root(root);
    engine::SkinnedModel model;
    model.nodes = {{"rig", -1}, {"hips", 0, {0, 1, 0}}, {"neck", 1, {0, 0.5f, 0}}, {"body", -1}};
    engine::ModelMesh body;
    body.node = 3;
    body.bones = {1, 2};
    body.mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    body.mesh.triangles = {0, 1, 2};
    body.mesh.bone_weights.assign(3, {{1, 0, 0, 0}, {1, 0, 0, 0}});
    body.mesh.bind_poses = {engine::Mat4(1.0f), engine::Mat4(1.0f)};
    model.meshes = {body};
    std::ofstream(root / "models/rig.gltf") << engine::write_gltf(model);
  }
  ~ModelReferences() override { fs::remove_all(root); }

  const fs::path root = fs::temp_directory_path() / ("town_model_refs_" + std::to_string(::getpid()));
};

// The reference comes before and after the instance in the file, on the instance's own object and on
// another; each finds the bone, and the bones wake with the scene (the recorder under the model sees
// its hooks in the scene's order).
TEST_F(ModelReferences, AComponentNamesABoneOfAModelInstance) {
  load(R"({"objects": [
    {"name": "watcher", "components": [{"type": "Recorder", "label": "w", "other": "/toon/rig/hips/neck"}]},
    {"name": "toon", "components": [
      {"type": "Recorder", "label": "t", "other": "/toon/rig/hips"},
      {"type": "ModelInstance", "model": "models/rig.gltf", "play_clips": false}]}]})");
  engine::SceneObject* neck = world->find_path("/toon/rig/hips/neck");
  ASSERT_NE(neck, nullptr);
  EXPECT_EQ(comp<Recorder>("/watcher").other.get(), neck);
  EXPECT_EQ(comp<Recorder>("/toon").other.get(), world->find_path("/toon/rig/hips"));
  EXPECT_TRUE(neck->active_in_hierarchy());
  auto* skin = world->find_path("/toon/body")->get_component<engine::SkinnedMeshRenderer>();
  ASSERT_NE(skin, nullptr);
  EXPECT_EQ(skin->bones[1].get(), neck);
  EXPECT_TRUE(world->log.captured().empty()) << world->log.captured().front();
}

// A copy of an instance brings the model's objects with it and makes none again; its references
// follow the copy.
TEST_F(ModelReferences, ACopyOfAnInstanceHoldsTheModelOnce) {
  load(R"({"objects": [{"name": "toon", "components": [
      {"type": "Recorder", "other": "/toon/rig/hips/neck"},
      {"type": "ModelInstance", "model": "models/rig.gltf", "play_clips": false}]}]})");
  engine::SceneObject& copy = world->clone(at("/toon"));
  frames(1);
  EXPECT_EQ(copy.child_count(), 2u);
  ASSERT_NE(copy.find_child("rig"), nullptr);
  EXPECT_EQ(copy.get_component<Recorder>()->other.get(),
            copy.find_child("rig")->find_child("hips")->find_child("neck"));
}

// A model that cannot be read leaves the reference to it unresolved with one line each, and the rest loads.
TEST_F(ModelReferences, AMissingModelLeavesItsReferencesUnresolved) {
  load(R"({"objects": [{"name": "toon", "components": [
      {"type": "ModelInstance", "model": "models/none.gltf"},
      {"type": "Recorder", "other": "/toon/rig"}]}, {"name": "after"}]})");
  EXPECT_EQ(comp<Recorder>("/toon").other.get(), nullptr);
  EXPECT_NE(world->find_path("/after"), nullptr);
  EXPECT_TRUE(world->log.contains("model \"models/none.gltf\" not loaded"));
  EXPECT_TRUE(world->log.contains("Recorder.other: no object at path \"/toon/rig\""));
  EXPECT_EQ(world->log.captured().size(), 2u);
}

}  // namespace
