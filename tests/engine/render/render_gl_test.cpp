// Offscreen rendering through the OSG backend, checked on pixels read back from render textures.
#include "engine/assets/assets.hpp"
#include "engine/assets/primitives.hpp"
#include "engine/capture/capture.hpp"
#include "engine/physics/terrain.hpp"
#include "engine/render/material_files.hpp"
#include "engine/render/osg/renderer.hpp"
#include "engine/render/register.hpp"
#include "engine/render/render_model.hpp"
#include "engine/render/shader_files.hpp"
#include "engine/scene/world.hpp"
#include "engine/services.hpp"
#include "tests/support/gl_window.hpp"
#include "tests/support/hills.hpp"

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <stb_image.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

#include <unistd.h>

namespace engine {
namespace {

// Two and a half steps of an 8-bit channel, which leaves room for rounding: 0.5, for instance, has
// no exact 8-bit value.
constexpr float tolerance = 2.5f / 255.0f;

// Tests place cameras and boxes with the helpers, run world.frame() to draw, and then read pixels
// back from a render texture or the screen. Changes to the scene show only after another frame.
// The window is 64 by 48, and the screenshot and anti-aliasing tests depend on that size.
class RenderGl : public ::testing::Test {
 protected:
  void SetUp() override {
    register_render_types();
    testing_support::open_offscreen(world, 64, 48);
  }

  // Width and height must be set before create(), which reports failure for a size of zero.
  std::shared_ptr<RenderTexture> target(int w, int h) {
    auto rt = std::make_shared<RenderTexture>();
    rt->name = "test_rt";
    rt->width = w;
    rt->height = h;
    rt->create(world);
    return rt;
  }

  // A camera at `position` looking along +z into a render texture, cleared to black.
  Camera& camera(Vec3 position, std::shared_ptr<RenderTexture> rt) {
    SceneObject& o = world.create_object("camera");
    o.set_position(position);
    Camera& c = o.add_component<Camera>();
    c.clear_flags = CameraClear::solid_color;
    c.background_color = Vec4(0.0f, 0.0f, 0.0f, 1.0f);
    c.aspect = 1.0f;
    c.target_texture = std::move(rt);
    return c;
  }

  // A cube with a mesh and an unlit material of its own, so a test can replace or recolour either
  // through the returned reference without touching other boxes.
  MeshRenderer& box(Vec3 position, Vec4 color, int layer = 0, float size = 1.0f) {
    SceneObject& o = world.create_object("box");
    o.set_position(position);
    o.set_layer(layer);
    auto& r = o.add_component<MeshRenderer>();
    r.own_mesh = std::make_shared<Mesh>(make_cube(size));
    r.material = std::make_shared<Material>("unlit");
    r.material->set_color("_Color", color);
    return r;
  }

  static Vec4 centre(const RenderTexture& rt) { return rt.pixel(rt.width / 2, rt.height / 2); }

  // A white standard ground with a white box 3 units above its centre, seen from above and behind.
  struct GroundUnderABox {
    Camera* camera;
    std::shared_ptr<RenderTexture> rt;
    // Scales viewport coordinates, 0 to 1 across the picture, to a pixel: 0.5 of 32 is column 16.
    // The point must be in view, as nothing is clamped.
    Vec4 at(Vec3 p) const {
      const Vec3 v = camera->world_to_viewport(p);
      return rt->pixel(static_cast<int>(v.x * static_cast<float>(rt->width)),
                       static_cast<int>(v.y * static_cast<float>(rt->height)));
    }
  };
  // The line of sight to the origin passes under the box, only 0.3 above the ground at the box's
  // near face, so at(Vec3(0)) reads the ground below the box and not the box itself.
  GroundUnderABox ground_under_a_box() {
    auto rt = target(32, 32);
    Camera& c = camera(Vec3(0.0f, 6.0f, -10.0f), rt);
    c.game_object().set_rotation(look_rotation(-c.game_object().position()));
    MeshRenderer& ground = box(Vec3(0.0f), Vec4(1.0f));
    ground.own_mesh = std::make_shared<Mesh>(make_plane(20.0f, 1));
    ground.material = std::make_shared<Material>("standard");
    box(Vec3(0.0f, 3.0f, 0.0f), Vec4(1.0f), 0, 1.0f).material = std::make_shared<Material>("standard");
    return {&c, rt};
  }

  // The screen as the capture sees it.
  FramePixels screen() {
    FramePixels f;
    EXPECT_TRUE(world.find_service<Capture>()->source()->grab_frame(world, f));
    return f;
  }

  OsgRenderer& renderer() { return *world.find_service<OsgRenderer>(); }

  // Compares red, green and blue only; alpha is ignored, so the alpha in the expected colours has
  // no effect.
  static void expect_color(Vec4 got, Vec4 want, const char* what) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], tolerance) << what << " channel " << i;
  }

  World world;
};

TEST_F(RenderGl, SolidColourCameraFillsATinyTexture) {
  auto rt = target(2, 2);
  camera(Vec3(0.0f), rt).background_color = Vec4(0.2f, 0.4f, 0.6f, 1.0f);
  world.frame(0.02f);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 2; ++x) expect_color(rt->pixel(x, y), {0.2f, 0.4f, 0.6f, 1.0f}, "clear colour");
  }
}

TEST_F(RenderGl, CullingMaskHidesALayer) {
  auto rt = target(8, 8);
  Camera& c = camera(Vec3(0.0f, 0.0f, -3.0f), rt);
  box(Vec3(0.0f), Vec4(1.0f, 0.0f, 0.0f, 1.0f), 5);
  // A mask has one bit per layer. The box is on layer 5, so clearing bit 5 alone hides it and
  // setting bit 5 alone shows it.
  const std::pair<std::uint32_t, Vec4> cases[] = {
      {0xffffffffu, {1.0f, 0.0f, 0.0f, 1.0f}},
      {~(1u << 5), {0.0f, 0.0f, 0.0f, 1.0f}},
      {1u << 5, {1.0f, 0.0f, 0.0f, 1.0f}},
  };
  for (const auto& [mask, expected] : cases) {
    c.culling_mask = mask;
    world.frame(0.02f);
    expect_color(centre(*rt), expected, "box through the mask");
  }
}

// A silhouette camera (the glare's occlusion test) on a red background: a red occluder must not pass for the
// background, a see-through one lets the background through by its alpha, and the flag switches back.
TEST_F(RenderGl, SilhouetteCameraDrawsOccludersDarkByTheirAlpha) {
  auto rt = target(8, 8);
  Camera& c = camera(Vec3(0.0f, 0.0f, -3.0f), rt);
  c.background_color = Vec4(1.0f, 0.0f, 0.0f, 1.0f);
  MeshRenderer& occluder = box(Vec3(0.0f), Vec4(1.0f, 0.0f, 0.0f, 1.0f));
  struct Case {
    bool silhouettes;
    Vec4 color;
    Vec4 expected;
    const char* what;
  };
  // The see-through case has alpha 0.25 and so leaves 1 - 0.25 = 0.75 of the red background, with
  // none of the occluder's green. The later cases switch the flag off and on again on the same
  // camera.
  const Case cases[] = {
      {true, {1.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, "red occluder as a silhouette"},
      {true, {0.0f, 1.0f, 0.0f, 0.25f}, {0.75f, 0.0f, 0.0f, 1.0f}, "see-through occluder"},
      {false, {0.0f, 1.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f, 1.0f}, "lit as its material again"},
      {true, {0.0f, 1.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, "silhouette again"},
  };
  for (const Case& k : cases) {
    c.silhouettes = k.silhouettes;
    occluder.material->set_color("_Color", k.color);
    world.frame(0.02f);
    expect_color(centre(*rt), k.expected, k.what);
  }
}

// The mirror camera renders the scene reflected in the plane y = 0 with the plane as its near
// plane: the box above the water shows at its mirrored place, the box below the water not at all.
TEST_F(RenderGl, MirrorCameraShowsOnlyWhatIsAboveThePlane) {
  SceneObject& eye = world.create_object("eye");
  eye.set_position(Vec3(0.0f, 1.0f, -6.0f));
  Camera& main = eye.add_component<Camera>();
  main.aspect = 1.0f;
  // The main camera draws nothing; it only supplies the view, the projection and the viewport
  // positions used below.
  main.culling_mask = 0;
  const Vec3 above(0.0f, 1.5f, 0.0f), below(0.0f, -1.5f, 0.0f);
  box(above, Vec4(1.0f), 0, 0.8f);
  box(below, Vec4(1.0f, 0.0f, 0.0f, 1.0f), 0, 0.8f);
  // A blue plane stands for the water surface. It is on layer 4, which the mirror camera masks
  // out, as it would otherwise cover the reflection.
  box(Vec3(0.0f), Vec4(0.0f, 0.0f, 1.0f, 1.0f), 4).own_mesh = std::make_shared<Mesh>(make_plane(20.0f, 1));

  auto rt = target(32, 32);
  Camera& mirror = camera(Vec3(0.0f), rt);
  mirror.culling_mask = ~(1u << 4);
  // A reflection reverses the winding of triangles, so without this the front faces would be
  // culled and the back faces drawn.
  mirror.invert_culling = true;
  const Mat4 reflect = glm::scale(Mat4(1.0f), Vec3(1.0f, -1.0f, 1.0f));
  mirror.use_explicit_view = true;
  // World points are first mirrored in y = 0 and then seen through the main camera's view, so the
  // result lines up with the main picture.
  mirror.explicit_view = main.view_matrix() * reflect;
  // The normal is a direction and takes w = 0, the point on the plane takes w = 1. Going through
  // the mirrored view turns the normal so that it points to where things above the water end up.
  const Vec3 n = glm::normalize(Vec3(mirror.explicit_view * Vec4(vec_up, 0.0f)));
  const Vec3 p = Vec3(mirror.explicit_view * Vec4(0.0f, 0.0f, 0.0f, 1.0f));
  // The plane as n.x + d = 0 in view space, with d = -dot(p, n). Points above the water give a
  // positive value and are kept.
  const Vec4 clip(n, -glm::dot(p, n));

  // The main camera's viewport serves for the mirror's texture as well, since both look from the
  // same place with the same aspect.
  const auto at = [&](Vec3 world_point) {
    const Vec3 v = main.world_to_viewport(world_point);
    return rt->pixel(static_cast<int>(v.x * 32.0f), static_cast<int>(v.y * 32.0f));
  };
  struct Case {
    bool oblique;
    Vec4 where_the_box_above_was;  // the box below, mirrored there, shows only without the clip
  };
  for (const Case& k : {Case{true, Vec4(0.0f)}, Case{false, Vec4(1.0f, 0.0f, 0.0f, 1.0f)}}) {
    // With the flag off the camera falls back to its own projection, which has no clip at the
    // water, and the red box below appears where the upper box would be seen directly.
    mirror.use_explicit_projection = k.oblique;
    mirror.explicit_projection = main.oblique_projection(clip);
    world.frame(0.02f);
    expect_color(at(Vec3(above.x, -above.y, above.z)), Vec4(1.0f), "reflection of the box above");
    expect_color(at(above), k.where_the_box_above_was, "mirrored box below");
  }
}

TEST_F(RenderGl, FogColourReachesFarPixels) {
  RenderSettings& s = world.singleton<RenderSettings>();
  s.fog_color = Vec4(0.0f, 1.0f, 0.0f, 1.0f);
  s.fog_start_distance = 0.0f;
  s.fog_end_distance = 50.0f;
  auto rt = target(8, 8);
  camera(Vec3(0.0f), rt);
  // The cube is 60 wide, so its front face lies 30 before its centre; hence the + 30 where it is
  // placed. At 25 units, half of the fog's 50, white mixes evenly with green to (0.5, 1, 0.5).
  MeshRenderer& wall = box(Vec3(0.0f), Vec4(1.0f), 0, 60.0f);
  struct Case {
    bool fog;
    float face_distance;
    Vec4 expected;
  };
  const Case cases[] = {
      {true, 100.0f, {0.0f, 1.0f, 0.0f, 1.0f}},  // beyond the fog's end: all fog
      {true, 25.0f, {0.5f, 1.0f, 0.5f, 1.0f}},   // half way through it
      {false, 100.0f, {1.0f, 1.0f, 1.0f, 1.0f}},
  };
  for (const Case& k : cases) {
    s.fog = k.fog;
    wall.game_object().set_position(Vec3(0.0f, 0.0f, k.face_distance + 30.0f));
    world.frame(0.02f);
    expect_color(centre(*rt), k.expected, "wall in the fog");
  }
}

TEST_F(RenderGl, LightsThatCastShadowsDarkenWhatLiesBehindTheCaster) {
  world.singleton<RenderSettings>().ambient_light = Vec4(0.2f, 0.2f, 0.2f, 1.0f);
  SceneObject& sun = world.create_object("sun");
  sun.set_rotation(euler(90.0f, 0.0f, 0.0f));  // shining straight down
  Light& light = sun.add_component<Light>();
  const GroundUnderABox stage = ground_under_a_box();
  // The scene holds only white surfaces and white light, so the red channel alone stands for
  // brightness.
  const auto at = [&](Vec3 p) { return stage.at(p).x; };
  for (const ShadowMode mode : {ShadowMode::hard, ShadowMode::none}) {
    // The same light is switched from hard shadows to none, so the second round also shows that an
    // existing shadow goes away.
    light.shadows = mode;
    world.frame(0.02f);
    EXPECT_GT(at(Vec3(4.0f, 0.0f, 0.0f)), 0.95f) << "lit ground";
    if (mode == ShadowMode::none) {
      EXPECT_GT(at(Vec3(0.0f)), 0.95f) << "ground under the box without shadows";
    } else {
      EXPECT_NEAR(at(Vec3(0.0f)), 0.2f, 0.05f) << "ground in the box's shadow: ambient only";
    }
  }
}

// A spot light's map is a perspective one: its look-up must divide by the distance the map's w row gives.
TEST_F(RenderGl, ASpotLightsShadowFallsUnderItsCaster) {
  world.singleton<RenderSettings>().ambient_light = Vec4(0.2f, 0.2f, 0.2f, 1.0f);
  SceneObject& lamp = world.create_object("lamp");
  lamp.set_position(Vec3(0.0f, 12.0f, 0.0f));
  lamp.set_rotation(euler(90.0f, 0.0f, 0.0f));  // shining straight down
  Light& light = lamp.add_component<Light>();
  light.type = LightType::spot;
  // From 12 units up, the point at x = 4 is about 18 degrees off the axis, well inside the cone
  // and far from the box's shadow, which reaches only about 0.7 from the centre.
  light.spot_angle = 90.0f;
  light.range = 60.0f;
  light.intensity = 2.0f;
  light.shadows = ShadowMode::hard;
  const GroundUnderABox stage = ground_under_a_box();
  world.frame(0.02f);
  const float lit = stage.at(Vec3(4.0f, 0.0f, 0.0f)).x, shadowed = stage.at(Vec3(0.0f)).x;
  EXPECT_GT(lit, 0.9f) << "lit ground";
  EXPECT_NEAR(shadowed, 0.2f, 0.05f) << "ground in the box's shadow: ambient only";
}

// A wall seen from a metre and a half under a sun two degrees off its face, bright enough for that light to read
// as a normal-mapped wall's does: the face must not shadow itself in bands. Under a sun thirty degrees off it, a
// post just in front of it must still darken it.
TEST_F(RenderGl, ALowSunLightsAWallEvenlyAndItsPostStillShadowsIt) {
  world.singleton<RenderSettings>().ambient_light = Vec4(0.2f, 0.2f, 0.2f, 1.0f);
  SceneObject& sun = world.create_object("sun");
  // The z part is 0.14 against a length of 4.13, a sine of 0.034, or about two degrees off the
  // wall's face. With plain diffuse light an intensity of 8 makes that roughly 0.27 on top of the
  // ambient 0.2.
  sun.set_rotation(look_rotation(glm::normalize(Vec3(-1.0f, -4.0f, std::tan(glm::radians(8.0f))))));
  Light& light = sun.add_component<Light>();
  light.shadows = ShadowMode::hard;
  light.intensity = 8.0f;
  auto rt = target(64, 64);
  Camera& c = camera(Vec3(0.0f, 1.5f, -1.5f), rt);
  MeshRenderer& wall = box(Vec3(0.0f, 2.0f, 0.25f), Vec4(1.0f));
  // Half a unit thick and centred at z = 0.25, the wall has its front face exactly at z = 0, which
  // is the plane all the sampled points lie in.
  wall.game_object().set_local_scale(Vec3(12.0f, 4.0f, 0.5f));
  wall.material = std::make_shared<Material>("standard");
  world.frame(0.02f);
  const auto at = [&](Vec3 q) {
    const Vec3 v = c.world_to_viewport(q);
    return rt->pixel(static_cast<int>(v.x * 64.0f), static_cast<int>(v.y * 64.0f)).x;
  };
  // Both start at the opposite extreme so that the first sample replaces them.
  float darkest = 1.0f, brightest = 0.0f;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      // A dense patch of 256 points, x 0.3 to 0.75 and y 0.9 to 2.1, so that narrow shadow bands
      // cannot slip between the samples.
      const float v = at(Vec3(0.3f + 0.03f * static_cast<float>(x), 0.9f + 0.08f * static_cast<float>(y), 0.0f));
      darkest = std::min(darkest, v);
      brightest = std::max(brightest, v);
    }
  }
  // A wall wholly in shadow would be even as well, so it must first be shown that the sun reaches
  // it.
  EXPECT_GT(brightest, 0.3f) << "the sun reaches the wall";
  EXPECT_GT(darkest, brightest * 0.97f) << "the lit face, from its darkest pixel to its brightest";

  const Vec3 towards = glm::normalize(Vec3(-1.0f, -0.25f, std::tan(glm::radians(30.0f))));
  sun.set_rotation(look_rotation(towards));
  // The light now meets the wall at a much steeper angle, and the old intensity would push both
  // lit and shaded points towards white.
  light.intensity = 1.0f;
  const Vec3 post(0.3f, 1.5f, -0.15f);
  box(post, Vec4(1.0f), 0, 0.2f).material = std::make_shared<Material>("standard");
  world.frame(0.02f);
  // Follows the light from the post's centre to the wall at z = 0. The factor is 0.15 divided by
  // the direction's z, which lands at about (0.04, 1.44, 0), beside the post as the camera sees it
  // and so not hidden by it.
  const Vec3 shade = post + towards * (post.z / -towards.z);
  EXPECT_LT(at(shade), at(Vec3(0.6f, 1.5f, 0.0f)) * 0.7f) << "the wall in the post's shadow";
}

// The point light is enabled before the sun, which must still be the one a simple-lighting camera keeps.
TEST_F(RenderGl, SimpleLightingDrawsTheFirstDirectionalLightAloneWithoutShadows) {
  world.singleton<RenderSettings>().ambient_light = Vec4(0.2f, 0.2f, 0.2f, 1.0f);
  SceneObject& lamp = world.create_object("lamp");
  lamp.set_position(Vec3(4.0f, 1.0f, 0.0f));
  // The lamp's range of 3 does not reach the ground under the box, more than 4 units away, so that
  // point measures only the sun and its shadow.
  Light& red = lamp.add_component<Light>();
  red.type = LightType::point;
  red.range = 3.0f;
  red.color = Vec4(1.0f, 0.0f, 0.0f, 1.0f);
  SceneObject& sun = world.create_object("sun");
  sun.set_rotation(euler(90.0f, 0.0f, 0.0f));
  Light& light = sun.add_component<Light>();
  light.intensity = 0.5f;
  light.shadows = ShadowMode::hard;
  const GroundUnderABox stage = ground_under_a_box();
  const auto at = [&](Vec3 p) { return stage.at(p); };
  struct Case {
    bool simple;
    float shadowed_red;  // on the ground under the box
    float lamp_red;      // on the ground under the lamp
  };
  // Ambient 0.2 and sun 0.5 make 0.7. Full lighting leaves 0.2 under the box and adds red under
  // the lamp; simple lighting has neither the shadow nor the lamp, so both points read 0.7.
  for (const Case& k : {Case{false, 0.2f, 0.95f}, Case{true, 0.7f, 0.7f}}) {
    stage.camera->simple_lighting = k.simple;
    world.frame(0.02f);
    const char* what = k.simple ? "simple lighting" : "full lighting";
    // Green is read here because the red lamp cannot add to it, which leaves the sun and the
    // ambient light alone.
    EXPECT_NEAR(at(Vec3(-4.0f, 0.0f, 0.0f)).y, 0.7f, 0.05f) << what << ": ground in the sun";
    EXPECT_NEAR(at(Vec3(0.0f)).x, k.shadowed_red, 0.05f) << what << ": ground under the box";
    if (k.simple) {
      EXPECT_NEAR(at(Vec3(4.0f, 0.0f, 0.0f)).x, k.lamp_red, 0.05f) << what << ": ground under the lamp";
    } else {
      // Sun and lamp together come close to the channel's limit, so only a lower bound is checked.
      EXPECT_GT(at(Vec3(4.0f, 0.0f, 0.0f)).x, k.lamp_red) << what << ": ground under the lamp";
    }
  }
}

// The object stays visible in magenta, and the second frame shows that the failed load is not
// logged again.
TEST_F(RenderGl, MissingTextureDrawsMagentaAndLogsOnce) {
  auto rt = target(8, 8);
  camera(Vec3(0.0f, 0.0f, -3.0f), rt);
  box(Vec3(0.0f), Vec4(1.0f)).material->set_texture("_MainTex", TextureRef{"textures/not_there.png"});
  world.frame(0.02f);
  world.frame(0.02f);
  expect_color(centre(*rt), {1.0f, 0.0f, 1.0f, 1.0f}, "missing texture");
  EXPECT_EQ(world.log.count("textures/not_there.png"), 1u);
}

// As with a missing texture, a wrong name must show on screen and be logged once, not per frame.
TEST_F(RenderGl, UnknownShaderDrawsWithTheFallbackAndLogsOnce) {
  auto rt = target(8, 8);
  camera(Vec3(0.0f, 0.0f, -3.0f), rt);
  box(Vec3(0.0f), Vec4(1.0f)).material->shader = "my_shaders/none";
  world.frame(0.02f);
  world.frame(0.02f);
  expect_color(centre(*rt), {1.0f, 0.0f, 1.0f, 1.0f}, "unknown shader");
  EXPECT_EQ(world.log.count("no shader named \"my_shaders/none\""), 1u);
}

TEST_F(RenderGl, RenderTextureOfSizeZeroLogsAndTheFrameGoesOn) {
  auto empty = std::make_shared<RenderTexture>();
  empty->name = "EMPTY_RT";
  empty->width = 0;
  EXPECT_FALSE(empty->create(world));
  // A camera is deliberately given the texture that failed to be created. It must neither stop the
  // other camera from drawing nor add a second line to the log.
  camera(Vec3(0.0f), empty);
  auto rt = target(2, 2);
  camera(Vec3(0.0f), rt).background_color = Vec4(1.0f, 1.0f, 0.0f, 1.0f);
  world.frame(0.02f);
  world.frame(0.02f);
  expect_color(rt->pixel(0, 0), {1.0f, 1.0f, 0.0f, 1.0f}, "the other camera");
  EXPECT_EQ(world.log.count("EMPTY_RT"), 1u);
}

TEST_F(RenderGl, ScreenshotsAreDecodablePngsOfTheScreenSize) {
  SceneObject& o = world.create_object("main");
  Camera& c = o.add_component<Camera>();
  c.main = true;
  c.clear_flags = CameraClear::solid_color;
  c.background_color = Vec4(0.0f, 0.0f, 1.0f, 1.0f);
  // The process id keeps test runs that share the temporary folder from meeting in the same
  // directory, which must not exist yet for the check below.
  const auto folder = std::filesystem::temp_directory_path() / ("render_shots_" + std::to_string(::getpid()));
  Capture& capture = *world.find_service<Capture>();
  EXPECT_FALSE(capture.folder_exists(folder));
  ASSERT_TRUE(capture.create_folder(world, folder));
  // The request is carried out by the next frame, whereas save_frame_png further down writes the
  // screen as already drawn.
  capture.request_screenshot(folder / "0001 shot.png");
  world.frame(0.02f);
  ASSERT_TRUE(save_frame_png(world, folder / "last.png"));
  for (const char* name : {"0001 shot.png", "last.png"}) {
    int w = 0, h = 0, n = 0;
    // Asking for 4 channels gives RGBA bytes whatever the file holds, so index 2 is the blue of
    // the first pixel. The buffer belongs to the caller and must be released with stbi_image_free.
    stbi_uc* data = stbi_load((folder / name).c_str(), &w, &h, &n, 4);
    ASSERT_NE(data, nullptr) << name;
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 48);
    EXPECT_EQ(data[2], 255) << name;  // blue
    EXPECT_EQ(data[0], 0) << name;
    stbi_image_free(data);
  }
  std::filesystem::remove_all(folder);
}

// Looks for the names of Mesa's software rasterisers in the renderer string. It needs a current GL
// context; without one glGetString returns null, which becomes an empty name and the answer false.
bool software_rasteriser() {
  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const std::string renderer = name ? name : "";
  return renderer.find("llvmpipe") != std::string::npos || renderer.find("softpipe") != std::string::npos ||
         renderer.find("swrast") != std::string::npos;
}

// Pixels along a slanted edge are partly covered: with multisampling they take a blend of the two colours.
TEST_F(RenderGl, AntiAliasingSwitchesOnTheScreenWhileRunning) {
  SceneObject& o = world.create_object("main");
  o.set_position(Vec3(0.0f, 0.0f, -3.0f));
  Camera& c = o.add_component<Camera>();
  c.main = true;
  c.clear_flags = CameraClear::solid_color;
  c.background_color = Vec4(0.0f, 0.0f, 0.0f, 1.0f);
  // Turned by 30 degrees so that its edges cross pixels at a slant; edges along the pixel grid
  // could show no blending.
  box(Vec3(0.0f), Vec4(1.0f)).game_object().set_rotation(euler(0.0f, 0.0f, 30.0f));
  // Box and background are pure white and black, so a red value strictly between 16 and 240 can
  // only be an edge pixel covered in part.
  const auto blended_pixels = [&] {
    const FramePixels f = screen();
    int n = 0;
    for (std::size_t i = 0; i + 3 < f.rgba.size(); i += 4) n += f.rgba[i] > 16 && f.rgba[i] < 240;
    return n;
  };
  // On a software rasteriser the edges are smoothed by default and multisampled when asked; elsewhere both are
  // multisampled.
  for (const bool multisample : {false, true, false}) {
    renderer().set_multisample_on_software(multisample);
    // Going through 0 and 4 twice shows that anti-aliasing can be switched off again and back on
    // while running, in both software modes.
    for (const int samples : {0, 4, 0, 4}) {
      world.singleton<RenderSettings>().anti_aliasing = samples;
      world.frame(0.02f);
      EXPECT_EQ(renderer().counts().screen_samples, samples);
      // Smoothing replaces multisampling only on a software rasteriser that was not told to
      // multisample, and never with zero samples.
      EXPECT_EQ(renderer().counts().screen_smoothed, software_rasteriser() && !multisample && samples > 0);
      if (samples == 0) {
        EXPECT_EQ(blended_pixels(), 0) << "without anti-aliasing every pixel is box or background";
      } else {
        EXPECT_GT(blended_pixels(), 20) << samples << " samples, multisampled on software: " << multisample;
      }
    }
  }
  const FramePixels f = screen();
  // Row 24, column 32 of the 64 by 48 screen, at four bytes a pixel.
  EXPECT_EQ(f.rgba[(24 * 64 + 32) * 4], 255) << "the box still fills the middle of the screen";
  // More samples than the device has: its largest count, said once.
  world.singleton<RenderSettings>().anti_aliasing = 1024;
  world.frame(0.02f);
  world.frame(0.02f);
  EXPECT_GT(renderer().counts().screen_samples, 0);
  EXPECT_LT(renderer().counts().screen_samples, 1024);
  EXPECT_EQ(world.log.count("anti-aliasing of 1024 samples not available here"), 1u);
  EXPECT_GT(blended_pixels(), 20);
}

// The backend compares every field: a material written without its setters changes the picture as well.
TEST_F(RenderGl, MaterialFieldsWrittenDirectlyTakeEffect) {
  auto rt = target(8, 8);
  camera(Vec3(0.0f, 0.0f, -3.0f), rt);
  // The renderer keeps the material alive through its shared pointer, so the reference stays valid
  // while the cases alter it.
  Material& m = *box(Vec3(0.0f), Vec4(1.0f)).material;
  struct Case {
    const char* what;
    void (*change)(Material&);
    Vec4 expected;
  };
  // The cases build on one another: the green set first is still there when the shader comes back,
  // and clearing the colours then leaves the unlit default of white.
  const Case cases[] = {
      {"colour", [](Material& k) { k.colors["_Color"] = Vec4(0.0f, 1.0f, 0.0f, 1.0f); }, {0.0f, 1.0f, 0.0f, 1.0f}},
      {"shader", [](Material& k) { k.shader = fallback_shader; }, {1.0f, 0.0f, 1.0f, 1.0f}},
      {"shader back", [](Material& k) { k.shader = "unlit"; }, {0.0f, 1.0f, 0.0f, 1.0f}},
      {"colour taken away", [](Material& k) { k.colors.clear(); }, {1.0f, 1.0f, 1.0f, 1.0f}},
  };
  // One frame is drawn before any change, so the backend already holds the material's old state
  // and has to notice the difference.
  world.frame(0.02f);
  for (const Case& k : cases) {
    k.change(m);
    world.frame(0.02f);
    expect_color(centre(*rt), k.expected, k.what);
  }
}

TEST_F(RenderGl, APictureReplacedUnderItsNameShowsWithoutTouchingTheMaterial) {
  // Registers a picture of a single pixel under a fixed name; a second call replaces the first
  // while the material goes on naming it.
  const auto picture = [&](std::uint8_t r, std::uint8_t g) {
    world.singleton<Assets>().add_texture("pictures/poi", Image{"", 1, 1, {r, g, 0, 255}});
  };
  picture(255, 0);
  auto rt = target(8, 8);
  camera(Vec3(0.0f, 0.0f, -3.0f), rt);
  box(Vec3(0.0f), Vec4(1.0f)).material->set_texture("_MainTex", TextureRef{"pictures/poi"});
  world.frame(0.02f);
  expect_color(centre(*rt), {1.0f, 0.0f, 0.0f, 1.0f}, "first picture");
  picture(0, 255);
  world.frame(0.02f);
  expect_color(centre(*rt), {0.0f, 1.0f, 0.0f, 1.0f}, "the picture that replaced it");
}

// The far glare always shows; the near one only where its occlusion texture is red, and it has none here.
TEST_F(RenderGl, TheFarGlareAddsLightAndTheNearOneNeedsItsOcclusionTexture) {
  auto rt = target(64, 64);
  camera(Vec3(0.0f, 0.0f, -1.0f), rt);  // the sprite fills the view: no smaller mipmap dims its core
  MeshRenderer& sprite = box(Vec3(0.0f), Vec4(1.0f));
  for (const auto& [name, lit] : {std::pair{"glare_far", true}, std::pair{"glare_near", false}}) {
    sprite.material = load_material(world, name);
    world.frame(0.02f);
    const Vec4 c = centre(*rt);
    if (lit) {
      EXPECT_GT(c.x, 0.5f) << name;
    } else {
      EXPECT_LT(c.x, 0.05f) << name;
    }
  }
  // An empty log shows that both material files and what they name were found. The front() in the
  // message is evaluated only when the check fails, and then there is a line to show.
  EXPECT_TRUE(world.log.captured().empty()) << world.log.captured().front();
}

TEST_F(RenderGl, ShaderThatDoesNotBuildDrawsWithTheFallbackAndLogsOnce) {
  const auto root = std::filesystem::temp_directory_path() / ("render_shaders_" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "shaders");
  // Each stream is a temporary that closes at the end of its statement, so the files are complete
  // before anything reads them.
  std::ofstream(root / "shaders" / "shaders.json")
      << R"({"broken": {"vertex": ["a.vert"], "fragment": ["broken.frag"]}, "unlit": {"vertex": ["a.vert"],
            "fragment": ["a.frag"]}})";
  std::ofstream(root / "shaders" / "a.vert") << "#version 120\nvoid main() { gl_Position = ftransform(); }\n";
  // The replaced unlit shader draws black, so the magenta expected below cannot come from it.
  std::ofstream(root / "shaders" / "a.frag") << "#version 120\nvoid main() { gl_FragColor = vec4(0.0); }\n";
  // The file reads without trouble but uses an undeclared name, so the failure comes only when the
  // device compiles it.
  std::ofstream(root / "shaders" / "broken.frag") << "#version 120\nvoid main() { gl_FragColor = nothing; }\n";
  world.singleton<Assets>().set_root(root);
  auto rt = target(8, 8);
  camera(Vec3(0.0f, 0.0f, -3.0f), rt);
  box(Vec3(0.0f), Vec4(1.0f)).material->shader = "broken";
  // Asked before the first draw the answer rests on the files alone; after the frames below the
  // failed build is known and the answer changes.
  EXPECT_TRUE(Shader::is_supported(world, "broken")) << "its files were read";
  world.frame(0.02f);
  world.frame(0.02f);
  expect_color(centre(*rt), {1.0f, 0.0f, 1.0f, 1.0f}, "shader that does not build");
  EXPECT_EQ(world.log.count("shader \"broken\" does not build"), 1u);
  EXPECT_FALSE(Shader::is_supported(world, "broken")) << "the device cannot run it";
  std::filesystem::remove_all(root);
}

// What a zone brings (a reflection camera into a texture its material samples, an instance material, own
// geometry) goes when the zone is unloaded: the backend holds as much after twenty zones as after two.
TEST_F(RenderGl, ZoneUnloadsReleaseWhatTheZoneBrought) {
  // Unloads the previous zone, then builds a camera drawing into a texture, a main camera on the
  // screen, and two boxes, one of which samples that texture through a material of its own. Two
  // frames let the backend take it all in.
  const auto load_zone = [&] {
    world.unload_scene();
    auto rt = target(32, 32);
    rt->read_back = false;
    // The lower depth puts this camera before the main one, so the texture is filled when the sea
    // samples it.
    camera(Vec3(0.0f, 0.0f, -3.0f), rt).depth = -1.0f;
    Camera& eye = camera(Vec3(0.0f, 0.0f, -3.0f), nullptr);
    eye.main = true;
    MeshRenderer& sea = box(Vec3(0.0f), Vec4(1.0f));
    sea.material->shader = "my_shaders/ocean_spec_reflect";
    sea.instance_material().set_texture("_ReflMap", TextureRef{rt->name, rt});
    box(Vec3(1.0f, 0.0f, 0.0f), Vec4(1.0f, 0.0f, 0.0f, 1.0f));
    for (int i = 0; i < 2; ++i) world.frame(0.02f);
  };
  const auto same = [](const OsgRenderer::Counts& a, const OsgRenderer::Counts& b) {
    return a.cameras == b.cameras && a.renderers == b.renderers && a.materials == b.materials &&
           a.render_textures == b.render_textures && a.image_textures == b.image_textures &&
           a.shared_geometry == b.shared_geometry;
  };
  load_zone();
  load_zone();
  // The baseline is taken after the second load, so whatever the backend keeps once for all zones
  // is already counted and the first unload is behind it.
  const OsgRenderer::Counts after_two = renderer().counts();
  EXPECT_EQ(after_two.cameras, 2u);
  EXPECT_EQ(after_two.renderers, 2u);
  EXPECT_EQ(after_two.render_textures, 1u);
  for (int i = 0; i < 18; ++i) load_zone();
  EXPECT_TRUE(same(renderer().counts(), after_two));
  world.unload_scene();
  world.frame(0.02f);
  const OsgRenderer::Counts empty = renderer().counts();
  // The counts are unsigned, so a sum of zero means that each of them is zero.
  EXPECT_EQ(empty.cameras + empty.renderers + empty.materials + empty.render_textures, 0u);
}

// Static renderers of a material draw as one merged geometry; hiding, showing, moving (against the flag's
// promise) and a property block must each still show what the model says.
TEST_F(RenderGl, StaticRenderersMergePerMaterialAndStillHideShowAndMove) {
  auto rt = target(32, 32);
  Camera& c = camera(Vec3(0.0f, 0.0f, -6.0f), rt);
  const auto at = [&](Vec3 p) {
    const Vec3 v = c.world_to_viewport(p);
    return rt->pixel(static_cast<int>(v.x * 32.0f), static_cast<int>(v.y * 32.0f));
  };
  const Vec4 red(1.0f, 0.0f, 0.0f, 1.0f), black(0.0f, 0.0f, 0.0f, 1.0f), green(0.0f, 1.0f, 0.0f, 1.0f);
  const auto shared = std::make_shared<Material>("unlit");
  shared->set_color("_Color", red);
  std::vector<MeshRenderer*> boxes;
  for (const float x : {-2.0f, 0.0f, 2.0f}) {
    MeshRenderer& r = box(Vec3(x, 0.0f, 0.0f), red);
    // The three boxes share one material object, which lets them merge into a single batch; box()
    // had given each its own. The green box makes the second batch and the fourth merged renderer.
    r.material = shared;
    r.game_object().is_static = true;
    boxes.push_back(&r);
  }
  MeshRenderer& other = box(Vec3(0.0f, 2.0f, 0.0f), green);
  other.game_object().is_static = true;
  world.frame(0.02f);
  EXPECT_EQ(renderer().counts().static_batches, 2u);
  EXPECT_EQ(renderer().counts().merged_renderers, 4u);
  for (const float x : {-2.0f, 0.0f, 2.0f}) expect_color(at(Vec3(x, 0.0f, 0.0f)), red, "merged box");
  expect_color(at(Vec3(0.0f, 2.0f, 0.0f)), green, "box of another material");

  // A change, the colour then expected in the middle, and the number of renderers still merged.
  struct Step {
    const char* what;
    std::function<void()> act;
    Vec4 centre;
    std::size_t merged;
  };
  SceneObject& middle = boxes[1]->game_object();
  // Steps run in order on the same box. Hiding takes it out of the batch, leaving 3; moving keeps
  // it merged at its new place, far out of view at y = -20; a colour of its own means it must be
  // drawn apart from the shared material.
  const Step steps[] = {
      {"hidden", [&] { boxes[1]->set_enabled(false); }, black, 3},
      {"shown again", [&] { boxes[1]->set_enabled(true); }, red, 4},
      {"moved away", [&] { middle.set_position(Vec3(0.0f, -20.0f, 0.0f)); }, black, 4},
      {"moved back", [&] { middle.set_position(Vec3(0.0f)); }, red, 4},
      {"deactivated", [&] { middle.set_active(false); }, black, 3},
      {"reactivated", [&] { middle.set_active(true); }, red, 4},
      {"own colour", [&] { boxes[1]->properties.colors["_Color"] = green; }, green, 3},
  };
  for (const Step& s : steps) {
    s.act();
    world.frame(0.02f);
    expect_color(at(Vec3(0.0f)), s.centre, s.what);
    // The left neighbour is checked as well, since rebuilding the batch must not disturb the boxes
    // that stay in it.
    expect_color(at(Vec3(-2.0f, 0.0f, 0.0f)), red, s.what);
    EXPECT_EQ(renderer().counts().merged_renderers, s.merged) << s.what;
  }
  for (MeshRenderer* r : boxes) world.destroy(r->game_object());
  world.destroy(other.game_object());
  // destroy() takes effect only at the end of a frame, so it takes a second one for the backend to
  // draw without the boxes.
  world.frame(0.02f);
  world.frame(0.02f);
  EXPECT_EQ(renderer().counts().static_batches, 0u);
}

// Merged in world space, a box-mapped, normal-mapped surface keeps the picture it had on its own: its uvs
// and tangents in metres are worked out from its own scale as the shader works them out.
TEST_F(RenderGl, AMergedSurfaceInMetresLooksAsItDidOnItsOwn) {
  world.singleton<RenderSettings>().ambient_light = Vec4(0.3f, 0.3f, 0.3f, 1.0f);
  world.create_object("sun").add_component<Light>().game_object().set_rotation(euler(30.0f, 20.0f, 0.0f));
  auto rt = target(32, 32);
  camera(Vec3(0.0f, 0.0f, -6.0f), rt);
  MeshRenderer& wall = box(Vec3(0.5f, 0.0f, 0.0f), Vec4(1.0f));
  wall.game_object().set_rotation(euler(0.0f, 25.0f, 10.0f));
  wall.game_object().set_local_scale(Vec3(9.0f, 7.0f, 2.5f));
  wall.material = std::make_shared<Material>("standard");
  wall.material->set_texture("_MainTex", TextureRef{"textures/brick.png"});
  wall.material->set_texture_scale("_MainTex", Vec2(0.5f));
  wall.material->set_texture("_BumpMap", TextureRef{"textures/brick_bump.png"});
  wall.material->set_float("_BumpScale", 1.0f);
  wall.material->set_float("_UVMetres", 1.0f);
  for (int i = 0; i < 2; ++i) world.frame(0.02f);  // the first frame draws before the textures are in
  // A copy is needed, because the next frame overwrites the texture's pixels.
  const std::vector<std::uint8_t> alone = rt->pixels;
  wall.game_object().is_static = true;
  world.frame(0.02f);
  // Without this check the test would pass by comparing two unmerged pictures.
  ASSERT_EQ(renderer().counts().merged_renderers, 1u);
  ASSERT_EQ(rt->pixels.size(), alone.size());
  int differing = 0;
  // Only the middle 16 by 16 pixels are compared, away from the picture's rim. A channel may
  // differ by up to 3 of 255 levels for rounding.
  for (int y = 8; y < 24; ++y) {
    for (int x = 8; x < 24; ++x) {
      for (int ch = 0; ch < 3; ++ch) {
        const std::size_t i = (static_cast<std::size_t>(y) * 32 + x) * 4 + ch;
        if (std::abs(int(rt->pixels[i]) - int(alone[i])) > 3) ++differing;
      }
    }
  }
  EXPECT_EQ(differing, 0);
}

// A mesh large enough to be drawn in tiles still draws every triangle, for each camera that sees it.
TEST_F(RenderGl, ALargeMeshDrawnInTilesLeavesNoGap) {
  auto rt = target(32, 32);
  Camera& c = camera(Vec3(0.0f, 10.0f, 0.0f), rt);
  c.game_object().set_rotation(euler(90.0f, 0.0f, 0.0f));  // looking straight down
  // From 10 units up, 90 degrees covers 20 by 20 units, well within the plane's 40, so a pixel
  // that is not green can only be a gap showing the black background.
  c.field_of_view = 90.0f;
  MeshRenderer& ground = box(Vec3(0.0f), Vec4(0.0f, 1.0f, 0.0f, 1.0f));
  ground.own_mesh = std::make_shared<Mesh>(make_plane(40.0f, 160));  // 51,200 triangles
  world.frame(0.02f);
  int green = 0;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) green += rt->pixel(x, y).y > 0.95f;
  }
  EXPECT_EQ(green, 32 * 32);
}

// Terrain tiles drawn at different levels of detail side by side meet without a crack, seen from near and far.
TEST_F(RenderGl, TerrainTilesAtDifferentLevelsLeaveNoGap) {
  // The fixture registers only the render types, and Terrain is not among them.
  register_type<Terrain>("Terrain");
  world.singleton<Assets>().add_height_map("hills", testing_support::hills(257));
  SceneObject& ground = world.create_object("ground");
  // Half the size of 600 is taken off so that the terrain is centred under the camera.
  ground.set_position(Vec3(-300.0f, 0.0f, -300.0f));
  Terrain& terrain = ground.add_component<Terrain>();
  terrain.height_map = "hills";
  terrain.size = {600.0f, 20.0f, 600.0f};
  TerrainRenderer& drawn = ground.add_component<TerrainRenderer>();
  drawn.material = std::make_shared<Material>("unlit");
  drawn.material->set_color("_Color", Vec4(0.0f, 1.0f, 0.0f, 1.0f));
  auto rt = target(64, 64);
  Camera& c = camera(Vec3(0.0f), rt);
  c.game_object().set_rotation(euler(90.0f, 0.0f, 0.0f));
  // From 230 m the view reaches about 274 m to each side, still short of the terrain's edge at 300
  // m, so black pixels can come only from cracks. From 110 m it reaches about 131 m.
  c.field_of_view = 100.0f;
  c.far_clip_plane = 5000.0f;
  for (const float height : {110.0f, 230.0f}) {
    c.game_object().set_position(Vec3(0.0f, height, 0.0f));
    world.frame(0.02f);
    int green = 0;
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 64; ++x) green += rt->pixel(x, y).y > 0.95f;
    }
    EXPECT_EQ(green, 64 * 64) << "seen from " << height << " m";
  }
}

// Uses a plain World instead of the fixture, so it runs without a window. The request must leave
// one log line and no file.
TEST(RenderCapture, HeadlessScreenshotsLogAndWriteNothing) {
  World world;
  world.log.set_stderr(false);
  world.log.set_capture(true);
  Capture& capture = *install_services(world, {}).capture;
  const auto file = std::filesystem::temp_directory_path() / "headless_shot.png";
  capture.request_screenshot(file);
  world.frame(0.02f);
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_EQ(world.log.count("headless_shot.png"), 1u);
  // Directories cannot be created under /proc, so this fails whatever rights the test runs with.
  EXPECT_FALSE(capture.create_folder(world, "/proc/no_folder_here"));
  EXPECT_EQ(world.log.count("/proc/no_folder_here"), 1u);
}

}  // namespace
}  // namespace engine
