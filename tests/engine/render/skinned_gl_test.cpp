// Skinned meshes drawn by the OSG backend follow their bones on the GPU.
#include "engine/assets/assets.hpp"
#include "engine/assets/primitives.hpp"
#include "engine/render/register.hpp"
#include "engine/render/skinned.hpp"
#include "engine/scene/world.hpp"
#include "engine/services.hpp"
#include "tests/support/gl_window.hpp"

#include <gtest/gtest.h>

namespace engine {
namespace {

// Each test gets a fresh world with an offscreen picture, reads the result back from the camera's
// texture and steps the world one frame per change, so a moved bone or a new weight has to show in
// the very next frame.
class SkinnedGl : public ::testing::Test {
 protected:
  void SetUp() override {
    register_render_types();
    testing_support::open_offscreen(world, 32, 32);
  }

  World world;

  // A camera at z -3 looking at the origin, drawing into a 16 x 16 texture on black.
  std::shared_ptr<RenderTexture> eye_texture() {
    // The camera and the caller share ownership of this texture, so the test can read its pixels
    // after each frame.
    auto rt = std::make_shared<RenderTexture>();
    rt->name = "skin_rt";
    rt->width = rt->height = 16;
    rt->create(world);
    SceneObject& eye = world.create_object("camera");
    eye.set_position(Vec3(0.0f, 0.0f, -3.0f));
    Camera& c = eye.add_component<Camera>();
    c.clear_flags = CameraClear::solid_color;
    c.background_color = Vec4(0.0f, 0.0f, 0.0f, 1.0f);
    // The target is square, so the view must be too; pixel columns then map to x as the tests
    // expect.
    c.aspect = 1.0f;
    c.target_texture = rt;
    return rt;
  }
};

TEST_F(SkinnedGl, TheBoxIsDrawnWhereItsBoneStands) {
  auto rt = eye_texture();

  SceneObject& bone = world.create_object("bone");
  SceneObject& body = world.create_object("body");
  auto& r = body.add_component<SkinnedMeshRenderer>();
  Mesh cube = make_cube(1.0f);
  // Every vertex hangs entirely on bone index 1. Index 0 is a bone that stays put, so a renderer
  // that mixed up the indices would leave the box in the centre at the second step.
  cube.bone_weights.assign(cube.vertices.size(), BoneWeight{{1, 0, 0, 0}, {1.0f, 0, 0, 0}});
  // With identity bind poses the bone's position is directly the offset of the box.
  cube.bind_poses = {Mat4(1.0f), Mat4(1.0f)};
  r.own_mesh = std::make_shared<Mesh>(cube);
  r.material = std::make_shared<Material>("unlit");
  r.material->set_color("_Color", Vec4(1.0f));
  r.bones = {world.create_object("unused").ref(), bone.ref()};

  // At x 3 the unit box spans 2.5 to 3.5, clear of the middle pixel, which then shows the black
  // background. The return to 0 proves that the box was moved and not lost.
  const struct {
    Vec3 bone;
    float centre;
  } steps[] = {{Vec3(0.0f), 1.0f}, {Vec3(3.0f, 0.0f, 0.0f), 0.0f}, {Vec3(0.0f, 0.0f, 0.0f), 1.0f}};
  for (const auto& s : steps) {
    bone.set_position(s.bone);
    world.frame(0.02f);
    EXPECT_NEAR(rt->pixel(8, 8).x, s.centre, 0.02f) << "bone at x " << s.bone.x;
  }
  // The message after the check is evaluated only when it fails, so front() is not called on an
  // empty log.
  EXPECT_TRUE(world.log.captured().empty()) << world.log.captured().front();
}

// The unit box, white, with five blend shapes: four that barely move it, then "shift" (every vertex 0.8
// along x) and "stretch" (only the +x face 0.8 along x). Pixel 12 of the middle row sees x 0.8 on the
// box's front face, pixel 4 x -0.8, pixel 8 the middle.
TEST_F(SkinnedGl, BlendShapesMoveTheDrawnBoxAsTheirDeltasSay) {
  auto rt = eye_texture();
  SceneObject& bone = world.create_object("bone");
  SceneObject& body = world.create_object("body");
  auto& r = body.add_component<SkinnedMeshRenderer>();
  Mesh cube = make_cube(1.0f);
  const std::size_t n = cube.vertices.size();
  cube.bone_weights.assign(n, BoneWeight{{0, 0, 0, 0}, {1.0f, 0, 0, 0}});
  cube.bind_poses = {Mat4(1.0f)};
  // The small shapes are added first and so take indices 0 to 3, which the loop over the steps
  // relies on.
  for (int k = 0; k < 4; ++k) {
    cube.add_blend_shape_frame("decoy" + std::to_string(k), 1.0f, std::vector<Vec3>(n, Vec3(0.001f, 0, 0)), {}, {});
  }
  cube.add_blend_shape_frame("shift", 1.0f, std::vector<Vec3>(n, Vec3(0.8f, 0, 0)), std::vector<Vec3>(n, Vec3(0.0f)),
                             {});
  // One delta per vertex is needed, so those off the +x side keep a zero and stay in place.
  std::vector<Vec3> stretch(n, Vec3(0.0f));
  for (std::size_t i = 0; i < n; ++i) {
    if (cube.vertices[i].x > 0.0f) stretch[i] = Vec3(0.8f, 0, 0);
  }
  cube.add_blend_shape_frame("stretch", 1.0f, stretch, {}, {});
  // The renderer gets a copy of the mesh, so all shapes must be added before this line. The local
  // cube still serves to look up the indices, which are the same in both.
  r.own_mesh = std::make_shared<Mesh>(cube);
  r.material = std::make_shared<Material>("unlit");
  r.material->set_color("_Color", Vec4(1.0f));
  r.bones = {bone.ref()};
  const int shift = cube.blend_shape_index("shift"), grow = cube.blend_shape_index("stretch");

  // A weight of 100 applies the whole delta: shifted by 0.8 the box spans x 0.3 to 1.3, so the
  // middle is black and the right white. At 50 it spans -0.1 to 0.9 and covers both. Moving the
  // bone by -0.8 cancels the full shift.
  const struct {
    const char* what;
    float decoys, shift, stretch, bone_x;
    float left, middle, right;  // pixels 4, 8 and 12
  } steps[] = {
      {"base mesh", 0, 0, 0, 0, 0, 1, 0},
      {"shifted", 0, 100, 0, 0, 0, 0, 1},
      {"half shifted", 0, 50, 0, 0, 0, 1, 1},
      {"stretched", 0, 0, 100, 0, 0, 1, 1},
      {"shifted, then skinned back", 0, 100, 0, -0.8f, 0, 1, 0},
      {"shifted among four lighter shapes", 1, 100, 0, 0, 0, 0, 1},
      {"weights back to 0", 0, 0, 0, 0, 0, 1, 0},
  };
  // Every weight and the bone are set anew at each step, because the renderer keeps them from one
  // step to the next.
  for (const auto& s : steps) {
    for (int k = 0; k < 4; ++k) r.set_blend_shape_weight(k, s.decoys);
    r.set_blend_shape_weight(shift, s.shift);
    r.set_blend_shape_weight(grow, s.stretch);
    bone.set_position(Vec3(s.bone_x, 0, 0));
    world.frame(0.02f);
    EXPECT_NEAR(rt->pixel(4, 8).x, s.left, 0.02f) << s.what;
    EXPECT_NEAR(rt->pixel(8, 8).x, s.middle, 0.02f) << s.what;
    EXPECT_NEAR(rt->pixel(12, 8).x, s.right, 0.02f) << s.what;
  }
  EXPECT_TRUE(world.log.captured().empty()) << world.log.captured().front();
}

}  // namespace
}  // namespace engine
