// Skinned meshes drawn by the OSG backend follow their bones on the GPU.
#include "engine/assets/assets.hpp"
#include "engine/assets/primitives.hpp"
#include "engine/render/skinned.hpp"
#include "engine/scene/world.hpp"
#include "engine/services.hpp"
#include "tests/support/gl_window.hpp"

#include <gtest/gtest.h>

namespace engine {
namespace {

class SkinnedGl : public ::testing::Test {
 protected:
  void SetUp() override {
    register_render_types();
    register_skinned_types();
    testing_support::open_offscreen(world, 32, 32);
  }

  World world;
};

TEST_F(SkinnedGl, TheBoxIsDrawnWhereItsBoneStands) {
  auto rt = std::make_shared<RenderTexture>();
  rt->name = "skin_rt";
  rt->width = rt->height = 16;
  rt->create(world);
  SceneObject& eye = world.create_object("camera");
  eye.set_position(Vec3(0.0f, 0.0f, -3.0f));
  Camera& c = eye.add_component<Camera>();
  c.clear_flags = CameraClear::solid_color;
  c.background_color = Vec4(0.0f, 0.0f, 0.0f, 1.0f);
  c.aspect = 1.0f;
  c.target_texture = rt;

  SceneObject& bone = world.create_object("bone");
  SceneObject& body = world.create_object("body");
  auto& r = body.add_component<SkinnedMeshRenderer>();
  Mesh cube = make_cube(1.0f);
  cube.bone_weights.assign(cube.vertices.size(), BoneWeight{{1, 0, 0, 0}, {1.0f, 0, 0, 0}});
  cube.bind_poses = {Mat4(1.0f), Mat4(1.0f)};
  r.own_mesh = std::make_shared<Mesh>(cube);
  r.material = std::make_shared<Material>("unlit");
  r.material->set_color("_Color", Vec4(1.0f));
  r.bones = {world.create_object("unused").ref(), bone.ref()};

  const struct {
    Vec3 bone;
    float centre;
  } steps[] = {{Vec3(0.0f), 1.0f}, {Vec3(3.0f, 0.0f, 0.0f), 0.0f}, {Vec3(0.0f, 0.0f, 0.0f), 1.0f}};
  for (const auto& s : steps) {
    bone.set_position(s.bone);
    world.frame(0.02f);
    EXPECT_NEAR(rt->pixel(8, 8).x, s.centre, 0.02f) << "bone at x " << s.bone.x;
  }
  EXPECT_TRUE(world.log.captured().empty()) << world.log.captured().front();
}

}  // namespace
}  // namespace engine
