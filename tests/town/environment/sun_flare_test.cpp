/*
 * Checks the handler that sits on a child of the main camera, aims a tiny orthographic camera at
 * the sun and places two flare objects along that direction. The camera renders into a small
 * texture which the flare's material reads, so that visibility can follow what covers the sun.
 * Tests load a scene, run a frame so that the camera and texture exist, then change the sun, the
 * observer or the mode and look again. Further scenes cover starting switched off, a parent
 * without a camera, and removal of the handler.
 */
#include "town/environment/sun_flare_occlusion_handler.hpp"

#include "tests/town/environment/environment_world.hpp"

namespace town_test {
namespace {

using engine::Vec3;
using town::sun_flare_occlusion_handler;

const char* const with_camera = R"({"objects": [
  {"name": "Sun", "rotation": [50, 30, 0]},
  {"name": "Observer", "position": [3, 2, 1], "children": [
    {"name": "Camera", "components": [{"type": "Camera", "main": true}], "children": [
      {"name": "Glare", "components": [{"type": "sun_flare_occlusion_handler", "sun": "/Sun",
        "flare_near": "/FlareNear", "flare_far": "/FlareFar", "camera_layer_mask": 6}]}]}]},
  {"name": "FlareNear", "children": [{"name": "Quad", "active": false,
    "components": [{"type": "MeshRenderer", "material_name": "flare"}]}]},
  {"name": "FlareFar"}
]})";

class SunFlareTest : public EnvironmentTest {
 protected:
  void SetUp() override { flare = material("flare", "flare"); }
  // The handler is looked up again on each call, so it must not be used once the component has
  // been destroyed.
  sun_flare_occlusion_handler& handler() { return comp<sun_flare_occlusion_handler>("/Observer/Camera/Glare"); }
  std::shared_ptr<engine::Material> flare;
};

TEST_F(SunFlareTest, CreatesARedClearedOcclusionCameraLookingAtTheSun) {
  load(with_camera);
  frames(1);
  engine::Camera* cam = handler().occlusion_camera();
  ASSERT_NE(cam, nullptr);
  EXPECT_EQ(&cam->game_object(), &at("/Observer/Camera/Glare"));
  EXPECT_TRUE(cam->orthographic);
  EXPECT_FLOAT_EQ(cam->orthographic_size, 0.0005f);
  EXPECT_EQ(cam->aspect, 1.0f);
  EXPECT_EQ(cam->culling_mask, 6u);
  EXPECT_EQ(cam->depth, -10.0f);
  EXPECT_FALSE(cam->main);
  EXPECT_EQ(cam->clear_flags, engine::CameraClear::solid_color);
  // Red is the clear colour and occluders are drawn dark, so red remains only where nothing stands
  // in front of the sun.
  expect_vec(cam->background_color, engine::Vec4(1, 0, 0, 1));
  EXPECT_TRUE(cam->silhouettes) << "occluders drawn dark, whatever their colour";

  const auto rt = handler().occlusion_texture();
  ASSERT_TRUE(rt);
  EXPECT_EQ(cam->target_texture, rt);
  EXPECT_EQ(rt->name, "ONTHEFLY_CREATED_RENDERTEX");
  EXPECT_EQ(rt->width, 2);
  EXPECT_EQ(rt->height, 2);
  EXPECT_EQ(rt->depth_bits, 16);
  EXPECT_TRUE(rt->created);

  // The flare's renderer, inactive as it is, reads the texture through its own material.
  auto& quad = comp<engine::MeshRenderer>("/FlareNear/Quad");
  const engine::TextureRef* tex = quad.material->get_texture("_ConditionTex");
  ASSERT_NE(tex, nullptr);
  EXPECT_EQ(tex->render, rt);
  // The texture is set on the renderer's own material, so the shared "flare" asset must stay
  // without it.
  EXPECT_EQ(flare->get_texture("_ConditionTex"), nullptr);
}

TEST_F(SunFlareTest, PlacesTheFlaresAlongTheSunlightEveryFrame) {
  load(with_camera);
  frames(1);
  engine::SceneObject& self = at("/Observer/Camera/Glare");
  // The sun's forward vector is the direction its light travels, so the opposite vector points
  // from the scene toward the sun.
  const Vec3 toward_sun = -at("/Sun").forward();
  expect_vec(self.forward(), toward_sun);
  // Both flares are measured from the handler's own position, the far one at 400 units and the
  // near one at 300. At these distances float rounding grows, hence the wider tolerance.
  expect_vec(at("/FlareFar").position(), self.position() + toward_sun * 400.0f, 1e-2f);
  expect_vec(at("/FlareNear").position(), self.position() + toward_sun * 300.0f, 1e-2f);

  // At night the sun's object is inactive; its direction still places the flares.
  at("/Sun").set_active(false);
  at("/Sun").set_rotation(engine::euler(20, 200, 0));
  // Direction and observer position change together, so a flare that followed only one of them
  // would be misplaced.
  at("/Observer").set_position(Vec3(-4, 1, 9));
  frames(1);
  const Vec3 now_toward = -at("/Sun").forward();
  expect_vec(at("/FlareNear").position(), self.position() + now_toward * 300.0f, 1e-2f);
}

TEST_F(SunFlareTest, ModeMessageSwitchesFlaresCameraAndPlacement) {
  load(with_camera);
  frames(1);
  // Broadcast from the observer, the message reaches the handler two levels further down.
  world->broadcast(at("/Observer"), "set_sun_flare_mode", false);
  EXPECT_FALSE(handler().sun_flare_status);
  EXPECT_FALSE(at("/FlareNear").active_self());
  EXPECT_FALSE(at("/FlareFar").active_self());
  EXPECT_FALSE(handler().occlusion_camera()->enabled());
  // The sun turns while the mode is off; an unchanged rotation shows that the handler has stopped
  // aiming, and not just hidden the flares.
  const engine::Quat before = at("/Observer/Camera/Glare").rotation();
  at("/Sun").set_rotation(engine::euler(80, 0, 0));
  frames(1);
  EXPECT_TRUE(engine::nearly_equal(at("/Observer/Camera/Glare").rotation(), before));

  world->broadcast(at("/Observer"), "set_sun_flare_mode", true);
  EXPECT_TRUE(at("/FlareNear").active_self());
  EXPECT_TRUE(handler().occlusion_camera()->enabled());
  // The flares and camera come back with the message itself, but the new aim is only checked after
  // a frame has run.
  frames(1);
  expect_vec(at("/Observer/Camera/Glare").forward(), -at("/Sun").forward());
}

TEST_F(SunFlareTest, StartsSwitchedOffWhenTheAuthorSaysSo) {
  std::string text = with_camera;
  // The 22 is the exact length of the replaced text, so both must change together. If the scene no
  // longer contained that text, find would return npos and replace would throw std::out_of_range.
  text.replace(text.find("\"camera_layer_mask\": 6"), 22, "\"camera_layer_mask\": 6, \"sun_flare_status\": false");
  load(text);
  frames(1);
  EXPECT_FALSE(at("/FlareNear").active_self());
  EXPECT_FALSE(handler().occlusion_camera()->enabled());
}

TEST_F(SunFlareTest, WithoutACameraOnTheParentNothingIsCreated) {
  load(R"({"objects": [
    {"name": "Holder", "children": [{"name": "Glare", "components": [{"type": "sun_flare_occlusion_handler",
      "flare_near": "/FlareNear", "flare_far": "/FlareFar"}]}]},
    {"name": "FlareNear"}, {"name": "FlareFar"}]})");
  frames(1);
  auto& h = comp<sun_flare_occlusion_handler>("/Holder/Glare");
  EXPECT_EQ(h.occlusion_camera(), nullptr);
  EXPECT_EQ(at("/Holder/Glare").get_component<engine::Camera>(), nullptr);
  // The log line must appear exactly once, so the handler reports the absent camera without
  // repeating itself.
  EXPECT_EQ(world->log.count("The flare camera is therefore not relevant"), 1u);
  EXPECT_TRUE(at("/FlareNear").active_self());
  // Even without an occlusion camera the mode message still switches both flare objects.
  world->send(at("/Holder/Glare"), "set_sun_flare_mode", false);
  EXPECT_FALSE(at("/FlareNear").active_self());
  EXPECT_FALSE(at("/FlareFar").active_self());
}

TEST_F(SunFlareTest, DestroyingTheHandlerRemovesItsCameraAndTexture) {
  load(with_camera);
  frames(1);
  const auto rt = handler().occlusion_texture();
  // Only the component is destroyed, not its object, so the object can still be asked whether the
  // camera added to it is gone.
  world->destroy(handler());
  frames(1);
  EXPECT_EQ(at("/Observer/Camera/Glare").get_component<engine::Camera>(), nullptr);
  EXPECT_FALSE(rt->created);
}

}  // namespace
}  // namespace town_test
