// The render scale offscreen: the 3D view drawn at a share of the screen's size and scaled up to it, the HUD
// drawn over it at the screen's own size.
#include "engine/assets/primitives.hpp"
#include "engine/capture/capture.hpp"
#include "engine/hud/hud.hpp"
#include "engine/hud/register.hpp"
#include "engine/render/osg/renderer.hpp"
#include "engine/render/register.hpp"
#include "engine/render/render_model.hpp"
#include "engine/render/render_scale.hpp"
#include "engine/scene/world.hpp"
#include "tests/support/gl_window.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace engine {
namespace {

constexpr int scaled_screen_w = 128;
constexpr int scaled_screen_h = 96;

class RenderScaleGl : public ::testing::Test {
 protected:
  void SetUp() override {
    register_render_types();
    register_hud_types();
    testing_support::open_offscreen(world, scaled_screen_w, scaled_screen_h);
    if (IsSkipped() || HasFatalFailure()) return;
    SceneObject& eye = world.create_object("main");
    eye.set_position(Vec3(0.0f, 0.0f, -3.0f));
    Camera& c = eye.add_component<Camera>();
    c.main = true;
    c.clear_flags = CameraClear::solid_color;
    c.background_color = Vec4(0.0f, 0.0f, 0.0f, 1.0f);
    // A white box turned on the view axis: its slanted edges cross the screen's pixels.
    SceneObject& box = world.create_object("box");
    box.set_rotation(euler(0.0f, 0.0f, 30.0f));
    auto& r = box.add_component<MeshRenderer>();
    r.own_mesh = std::make_shared<Mesh>(make_cube(1.0f));
    r.material = std::make_shared<Material>("unlit");
    r.material->set_color("_Color", Vec4(1.0f));
    // A red HUD image over the left quarter, whose right edge falls between two columns of the screen.
    auto& img = world.create_object("hud").add_component<HudImage>();
    img.color = Vec4(1.0f, 0.0f, 0.0f, 1.0f);
    const float per_pixel = hud_reference_size.y / static_cast<float>(scaled_screen_h);
    img.rect = ScreenRect(0.0f, 0.0f, hud_edge * per_pixel, hud_reference_size.y);
  }

  FramePixels screen() {
    FramePixels f;
    EXPECT_TRUE(world.find_service<Capture>()->source()->grab_frame(world, f));
    return f;
  }
  static const std::uint8_t* at(const FramePixels& f, int x, int y) {
    return f.rgba.data() + (static_cast<std::size_t>(y) * f.width + x) * 4;
  }
  OsgRenderer& renderer() { return *world.find_service<OsgRenderer>(); }

  static constexpr int hud_edge = 32;
  World world;
};

// With and without anti-aliasing, the view is drawn at half the screen's width and height and still covers it
// (the box in the middle, the background in the corners), while the HUD's edge stays one pixel sharp; back at
// 1 the view is the screen's size again.
TEST_F(RenderScaleGl, HalfScaleDrawsTheViewAtHalfSizeUnderASharpHud) {
  struct Case {
    int anti_aliasing;
    float scale;
    int view_w, view_h;
  };
  const Case cases[] = {
      {0, 0.5f, 64, 48}, {4, 0.5f, 64, 48}, {0, 0.0f, 128, 96}, {4, 0.75f, 96, 72}, {4, 0.0f, 128, 96},
  };
  for (const Case& c : cases) {
    world.singleton<RenderSettings>().anti_aliasing = c.anti_aliasing;
    world.singleton<RenderSettings>().render_scale = c.scale;
    world.frame(0.02f);
    world.frame(0.02f);
    const OsgRenderer::Counts n = renderer().counts();
    EXPECT_EQ(n.view_width, c.view_w) << c.scale;
    EXPECT_EQ(n.view_height, c.view_h) << c.scale;
    EXPECT_FLOAT_EQ(world.find_service<RenderScale>()->render_scale(), c.scale > 0.0f ? c.scale : 1.0f);
    const FramePixels f = screen();
    ASSERT_EQ(f.width, scaled_screen_w);
    ASSERT_EQ(f.height, scaled_screen_h);
    EXPECT_GT(at(f, 64, 48)[1], 250) << "the box in the middle, scale " << c.scale;
    for (const auto& [x, y] : {std::pair{127, 0}, std::pair{127, 95}}) {
      EXPECT_LT(at(f, x, y)[1], 5) << "the background in the corner " << x << ", " << y;
    }
    for (int y = 0; y < scaled_screen_h; y += 5) {
      EXPECT_GT(at(f, hud_edge - 1, y)[0], 250) << "the HUD's last column, row " << y;
      EXPECT_LT(at(f, hud_edge - 1, y)[1], 5) << "the HUD's last column, row " << y;
      // Beside the HUD: the view's background, not a blend with the HUD's red.
      EXPECT_LT(std::abs(at(f, hud_edge, y)[0] - at(f, hud_edge, y)[1]), 5) << "the column after the HUD, row " << y;
    }
  }
}

// Offscreen nothing chooses the scale, whatever the frames cost: a run draws the same picture on any machine.
// The frames are more than a governor's decision needs, and all far slower than the target.
TEST_F(RenderScaleGl, OffscreenTheScaleStaysAtOneWithATarget) {
  world.singleton<RenderSettings>().target_frame_rate = 100000.0f;
  for (int i = 0; i < 300; ++i) world.frame(0.02f);
  EXPECT_EQ(world.find_service<RenderScale>()->render_scale(), 1.0f);
  EXPECT_EQ(renderer().counts().view_width, scaled_screen_w);
}

}  // namespace
}  // namespace engine
