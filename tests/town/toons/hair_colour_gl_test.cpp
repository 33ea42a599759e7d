// The toon shader gives the toon's hair colour to the texels marked as hair, and only to those.
#include "engine/assets/primitives.hpp"
#include "engine/render/skinned.hpp"
#include "tests/support/gl_window.hpp"
#include "town/register.hpp"
#include "town/toons/toon_behaviours.hpp"

#include <gtest/gtest.h>

namespace town {
namespace {

using engine::Vec3;
using engine::Vec4;

// SetUp builds the camera and its 16 x 16 target; a test then calls toon() before centre_after(),
// which writes through the properties pointer that toon() sets.
class HairColourGl : public ::testing::Test {
 protected:
  void SetUp() override {
    register_all_types();
    testing_support::open_offscreen(world, 32, 32);
    // A skip or fatal failure inside open_offscreen returns from that helper alone, so SetUp has
    // to stop here before it touches rendering.
    if (IsSkipped() || HasFatalFailure()) return;
    world.singleton<engine::RenderSettings>().ambient_light = Vec4(1.0f);
    rt->name = "hair_rt";
    rt->width = rt->height = 16;
    rt->create(world);
    engine::SceneObject& eye = world.create_object("camera");
    eye.set_position(Vec3(0.0f, 0.0f, -3.0f));
    auto& c = eye.add_component<engine::Camera>();
    c.clear_flags = engine::CameraClear::solid_color;
    c.background_color = Vec4(0.0f, 0.0f, 0.0f, 1.0f);
    c.aspect = 1.0f;
    c.target_texture = rt;
  }

  // A toon of one skinned box painted `paint`, whose alpha is the hair mark, with the toon shader.
  engine::SkinnedMeshRenderer& toon(const Vec4& paint) {
    engine::SceneObject& root = world.create_object("toon");
    engine::SceneObject& bone = world.create_object("bone", &root);
    auto& r = world.create_object("part", &root).add_component<engine::SkinnedMeshRenderer>();
    engine::Mesh cube = engine::make_cube(1.0f);
    cube.colors.assign(cube.vertices.size(), paint);
    // Full weight on bone 0 with an identity bind pose leaves the box where its bone stands, at
    // the origin in front of the camera.
    cube.bone_weights.assign(cube.vertices.size(), engine::BoneWeight{{0, 0, 0, 0}, {1.0f, 0, 0, 0}});
    cube.bind_poses = {engine::Mat4(1.0f)};
    r.own_mesh = std::make_shared<engine::Mesh>(cube);
    r.material = std::make_shared<engine::Material>("toon");
    r.material->set_color("_Color", Vec4(1.0f));
    // This grey matches no case's hair colour, so a marked texel shows it if the renderer's own
    // value fails to override the material's.
    r.material->set_color("_HairsColor", Vec4(0.5f, 0.5f, 0.5f, 1.0f));
    r.bones = {bone.ref()};
    properties = &root.add_component<PerToonProperties>();
    return r;
  }

  Vec4 centre_after(const Vec4& hair) {
    properties->hairsColor = hair;
    properties->RollNewHairsColor();
    world.frame(0.02f);
    return rt->pixel(8, 8);
  }

  engine::World world;
  std::shared_ptr<engine::RenderTexture> rt = std::make_shared<engine::RenderTexture>();
  PerToonProperties* properties = nullptr;
};

TEST_F(HairColourGl, HairTexelsTakeTheToonsColourAndTheOtherPartsKeepTheirPaint) {
  // The colour seen is paint * alpha + hair * (1 - alpha): half marked gives red 0.2 * 0.5 + 1 *
  // 0.5 = 0.6, green 0.8 * 0.5 = 0.4 and blue 0.2 * 0.5 = 0.1.
  const struct Case {
    const char* name;
    Vec4 paint;
    Vec4 hair;
    Vec3 seen;
  } cases[] = {
      {"hair, red", {0.2f, 0.9f, 0.2f, 0.0f}, {1.0f, 0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f}},
      {"hair, blue", {0.2f, 0.9f, 0.2f, 0.0f}, {0.0f, 0.25f, 1.0f, 1.0f}, {0.0f, 0.25f, 1.0f}},
      {"half marked", {0.2f, 0.8f, 0.2f, 0.5f}, {1.0f, 0.0f, 0.0f, 1.0f}, {0.6f, 0.4f, 0.1f}},
      {"a face, red", {0.8f, 0.6f, 0.4f, 1.0f}, {1.0f, 0.0f, 0.0f, 1.0f}, {0.8f, 0.6f, 0.4f}},
      {"a face, blue", {0.8f, 0.6f, 0.4f, 1.0f}, {0.0f, 0.25f, 1.0f, 1.0f}, {0.8f, 0.6f, 0.4f}},
  };
  for (const Case& c : cases) {
    engine::SkinnedMeshRenderer& part = toon(c.paint);
    const Vec4 p = centre_after(c.hair);
    EXPECT_EQ(part.properties.colors.at("_HairsColor"), c.hair) << c.name;
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], c.seen[k], 0.03f) << c.name << ", channel " << k;
    // Destroying the part's parent takes the whole toon with it; otherwise it would stand in the
    // same place as the next case's toon.
    world.destroy_immediate(part.game_object().parent() ? *part.game_object().parent() : part.game_object());
  }
  // The message is evaluated on failure alone, so front() is not called on an empty log.
  EXPECT_TRUE(world.log.captured().empty()) << world.log.captured().front();
}

}  // namespace
}  // namespace town
