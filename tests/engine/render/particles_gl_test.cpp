// Particles and sprite-sheet offsets through the OSG backend, read back from a render texture.
#include "engine/assets/assets.hpp"
#include "engine/assets/primitives.hpp"
#include "engine/render/particles.hpp"
#include "engine/render/register.hpp"
#include "engine/render/render_model.hpp"
#include "engine/scene/world.hpp"
#include "engine/services.hpp"
#include "tests/support/gl_window.hpp"

#include <gtest/gtest.h>

namespace engine {
namespace {

class ParticlesGl : public ::testing::Test {
 protected:
  void SetUp() override {
    register_render_types();
    testing_support::open_offscreen(world, 32, 32);
    if (IsSkipped() || HasFatalFailure()) return;
    rt = std::make_shared<RenderTexture>();
    rt->width = rt->height = 16;
    rt->create(world);
    SceneObject& eye = world.create_object("eye");
    eye.set_position({0, 0, -3});
    Camera& c = eye.add_component<Camera>();
    c.clear_flags = CameraClear::solid_color;
    c.background_color = Vec4(0, 0, 0, 1);
    c.aspect = 1.0f;
    c.target_texture = rt;
  }
  Vec4 centre() const { return rt->pixel(rt->width / 2, rt->height / 2); }

  World world;
  std::shared_ptr<RenderTexture> rt;
};

TEST_F(ParticlesGl, LiveParticlesAreDrawnAndGoWithTheirLifetime) {
  SceneObject& o = world.create_object("sparks");
  auto& p = o.add_component<ParticleSystem>();
  p.speed = 0.0f;
  p.gravity = Vec3(0.0f);
  p.start_size = p.end_size = 2.0f;
  p.start_color = p.end_color = Vec4(1, 0, 0, 1);
  p.lifetime = 0.1f;
  world.frame(0.02f);
  EXPECT_LT(centre().x, 0.05f);
  p.emit(1);
  world.frame(0.02f);
  EXPECT_GT(centre().x, 0.9f);
  EXPECT_LT(centre().y, 0.05f);
  world.frame(0.1f);
  EXPECT_EQ(p.live_count(), 0);
  EXPECT_LT(centre().x, 0.05f);
}

// Two opaque particles on the line of sight, the near one first in the pool: alpha-blended, the near one covers the
// far one whatever their order; additive, both add up.
TEST_F(ParticlesGl, AlphaBlendedParticlesAreDrawnBackToFront) {
  for (const char* blend : {"alpha", "additive"}) {
    SCOPED_TRACE(blend);
    // Inactive while its fields are set, as a scene file sets them before the system prepares its pool.
    SceneObject& o = world.create_object(std::string("puffs ") + blend);
    o.set_active(false);
    auto& p = o.add_component<ParticleSystem>();
    p.blend = blend;
    p.speed = 0.0f;
    p.gravity = Vec3(0.0f);
    p.start_size = p.end_size = 3.0f;
    p.lifetime = 10.0f;
    // Red when new, green at the end of its life: the older particle is the green one.
    p.start_color = Vec4(1, 0, 0, 1);
    p.end_color = Vec4(0, 1, 0, 1);
    o.set_active(true);
    p.emit(1);
    for (int i = 0; i < 90; ++i) world.frame(0.1f);
    o.set_position({0, 0, 2});
    p.emit(1);
    world.frame(0.02f);
    ASSERT_EQ(p.live_count(), 2);
    ASSERT_LT(p.particles()[0].position.z, p.particles()[1].position.z);
    const Vec4 c = centre();
    if (p.alpha_blended()) {
      EXPECT_GT(c.y, 0.8f);
      EXPECT_LT(c.x, 0.25f);
    } else {
      EXPECT_GT(c.x, 0.9f);
      EXPECT_GT(c.y, 0.8f);
    }
    world.destroy_immediate(o);
  }
}

// A sheet of two frames, red on the left and green on the right: the material's offset picks the frame.
TEST_F(ParticlesGl, TheTextureOffsetAndScalePickAFrameOfTheSheet) {
  Image sheet;
  sheet.width = 2;
  sheet.height = 1;
  sheet.rgba = {255, 0, 0, 255, 0, 255, 0, 255};
  world.singleton<Assets>().add_texture("sheet_two", sheet);
  SceneObject& o = world.create_object("sprite");
  auto& r = o.add_component<MeshRenderer>();
  r.own_mesh = std::make_shared<Mesh>(make_quad(4.0f));
  r.material = std::make_shared<Material>("unlit");
  r.material->set_texture("_MainTex", TextureRef{"sheet_two", nullptr, Vec2(0.5f, 1.0f), Vec2(0.0f)});
  world.frame(0.02f);
  EXPECT_GT(centre().x, 0.7f);
  EXPECT_LT(centre().y, 0.3f);
  r.material->set_texture_offset("_MainTex", Vec2(0.5f, 0.0f));
  world.frame(0.02f);
  EXPECT_LT(centre().x, 0.3f);
  EXPECT_GT(centre().y, 0.7f);
}

}  // namespace
}  // namespace engine
