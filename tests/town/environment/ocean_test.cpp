/*
 * Builds small JSON scenes with an observer camera and an ocean surface, runs whole frames, and
 * checks the mirror camera, its render texture and the surface material that the ocean handler
 * produces. Each test loads its own scene and then steps frames before it looks at the results.
 * The parameterised fixture recomputes the reflection from the plane's normal and compares it with
 * the handler's matrices, so the expected values do not come from the code under test. The
 * remaining tests cover wave drift, switching by message, destruction and a scene with no
 * renderer.
 */
#include "town/environment/ocean_handler.hpp"

#include "tests/town/environment/environment_world.hpp"

#include <fmt/format.h>

namespace town_test {
namespace {

using engine::Vec3;
using engine::Vec4;
using town::ocean_handler;

// The text is a fmt format string, so literal JSON braces are doubled and each bare pair takes one
// argument, in the order rotation x, y, z, clip offset, speed. The ambient curve runs from (0, 0)
// to (1, 1) with slope 1 at both ends, so it hands its input back unchanged, which the mix factor
// check relies on.
std::string ocean_scene(Vec3 rotation = Vec3(0.0f), float clip_offset = 0.0f, float speed = 0.01f) {
  return fmt::format(R"({{"objects": [
    {{"name": "Observer", "position": [2, 5, -10], "rotation": [15, 20, 0],
      "children": [{{"name": "Camera", "components": [{{"type": "Camera", "main": true, "field_of_view": 50,
                                                       "aspect": 1.5, "far_clip_plane": 800}}]}}]}},
    {{"name": "Ocean", "position": [0, 1, 0], "rotation": [{}, {}, {}], "components": [
      {{"type": "MeshRenderer", "material_name": "sea"}},
      {{"type": "ocean_handler", "cam_layers": 3, "render_texture_size": 64, "m_ClipPlaneOffset": {},
       "speed_factor": {}, "reflet_fct_of_ambient": {{"keys": [[0, 0, 1, 1], [1, 1, 1, 1]]}}}}]}}
  ]}})",
                     rotation.x, rotation.y, rotation.z, clip_offset, speed);
}

class OceanTest : public EnvironmentTest {
 protected:
  // The material exists before any test loads a scene, because the scene refers to it by the name
  // "sea".
  void SetUp() override { sea = material("sea", "my_shaders/ocean_spec_fresnel"); }
  ocean_handler& ocean() { return comp<ocean_handler>("/Ocean"); }
  std::shared_ptr<engine::Material> sea;
};

TEST_F(OceanTest, CreatesAMirrorCameraRenderingIntoTheReflectionTexture) {
  load(ocean_scene());
  frames(1);
  engine::SceneObject* go = ocean().mirror_object();
  ASSERT_NE(go, nullptr);
  EXPECT_EQ(go->name, "Mirror_cam");
  EXPECT_EQ(go->parent(), &at("/Ocean"));
  EXPECT_TRUE(go->active_self());
  engine::Camera* mirror = ocean().mirror();
  ASSERT_NE(mirror, nullptr);
  EXPECT_EQ(mirror->depth, -1.0f);
  EXPECT_EQ(mirror->culling_mask, 3u);
  EXPECT_FALSE(mirror->main);
  // Field of view and far plane repeat the values the scene gives the main camera, 50 and 800, so
  // this shows they were copied from it.
  EXPECT_EQ(mirror->field_of_view, 50.0f);
  EXPECT_EQ(mirror->far_clip_plane, 800.0f);
  EXPECT_TRUE(mirror->invert_culling);
  EXPECT_TRUE(mirror->simple_lighting);
  EXPECT_NE(go->get_component<town::draw_cam_to_texture>(), nullptr);

  ASSERT_TRUE(ocean().RT);
  EXPECT_EQ(mirror->target_texture, ocean().RT);
  EXPECT_EQ(ocean().RT->name, "MIRROR_RTOcean");
  EXPECT_EQ(ocean().RT->width, 64);
  EXPECT_EQ(ocean().RT->height, 64);
  EXPECT_TRUE(ocean().RT->created);

  engine::Material* m = ocean().material();
  ASSERT_NE(m, nullptr);
  EXPECT_NE(m, sea.get());  // the surface's own instance, the shared asset untouched
  // The handler swaps the shader on the instance from the fresnel one to the reflecting one; the
  // last check in this test confirms the shared material kept its own.
  EXPECT_EQ(m->shader, "my_shaders/ocean_spec_reflect");
  ASSERT_NE(m->get_texture("_ReflMap"), nullptr);
  EXPECT_EQ(m->get_texture("_ReflMap")->render, ocean().RT);
  EXPECT_EQ(sea->shader, "my_shaders/ocean_spec_fresnel");
}

struct MirrorCase {
  const char* name;
  Vec3 rotation;
  float clip_offset;
};

// GoogleTest finds this overload by argument type and prints the case name on a failure instead of
// the raw bytes of the struct.
void PrintTo(const MirrorCase& c, std::ostream* out) { *out << c.name; }

class OceanMirrorTest : public OceanTest, public ::testing::WithParamInterface<MirrorCase> {};

TEST_P(OceanMirrorTest, ReflectsThroughTheSurfacePlaneAndClipsOnIt) {
  const MirrorCase c = GetParam();
  load(ocean_scene(c.rotation, c.clip_offset));
  frames(2);
  const engine::SceneObject& surface = at("/Ocean");
  const engine::Camera& main = comp<engine::Camera>("/Observer/Camera");
  const engine::Camera& mirror = *ocean().mirror();
  const Vec3 n = surface.up();
  // The clip offset shifts the mirror plane along the surface normal, so reflection and clipping
  // both use the shifted plane and not the surface itself.
  const Vec3 plane_point = surface.position() + n * c.clip_offset;
  const Vec3 eye = main.game_object().position();
  // Reflecting a point moves it by twice its signed distance to the plane. In the level case the
  // eye is at y = 5 and the plane at y = 1, so the distance is 4 and the mirror sits at y = 5 - 8
  // = -3; with an offset of 0.5 the distance is 3.5 and y is -2.
  expect_vec(mirror.game_object().position(), eye - 2.0f * glm::dot(eye - plane_point, n) * n, 1e-3f);
  const Vec3 e = main.game_object().euler_angles();
  // The mirror object's own rotation keeps yaw and roll but drops pitch. What it renders comes
  // from the explicit matrices checked below.
  EXPECT_TRUE(engine::nearly_equal(mirror.game_object().rotation(), engine::euler(0.0f, e.y, e.z)));

  ASSERT_TRUE(mirror.use_explicit_view && mirror.use_explicit_projection);
  // Points of the mirror plane lie on the near plane of the mirror view: nothing below it shows.
  const Vec3 tangent = glm::normalize(glm::cross(n, Vec3(0.3f, 0.1f, 1.0f)));
  // Both vectors are perpendicular to the normal, so adding any amount of them to the plane point
  // stays on the plane.
  const Vec3 bitangent = glm::cross(n, tangent);
  for (const Vec3 p :
       {plane_point + tangent * 20.0f + bitangent * 30.0f, plane_point - tangent * 5.0f + bitangent * 60.0f}) {
    const Vec4 clip = mirror.explicit_projection * mirror.explicit_view * Vec4(p, 1.0f);
    // After the perspective divide, a depth of -1 is the near plane in the OpenGL clip convention.
    EXPECT_NEAR(clip.z / clip.w, -1.0f, 1e-3f);
  }
  // The mirror view of a point is the main view of its mirror image.
  const Vec3 sample(4.0f, 7.0f, 12.0f);
  // In the level case the sample at y = 7 is 6 above the plane, so its image is at y = 7 - 12 =
  // -5.
  const Vec3 image = sample - 2.0f * glm::dot(sample - plane_point, n) * n;
  expect_vec(Vec3(mirror.explicit_view * Vec4(sample, 1.0f)), Vec3(main.view_matrix() * Vec4(image, 1.0f)), 1e-3f);
}

// The cases vary roll, pitch, yaw and offset, so a reflection that only handled a horizontal plane
// would fail. The names become part of the test names, which is why they hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Surfaces, OceanMirrorTest,
                         ::testing::Values(MirrorCase{"level", {0, 0, 0}, 0.0f},
                                           MirrorCase{"level_clipped_half_a_unit_up", {0, 0, 0}, 0.5f},
                                           MirrorCase{"rolled_30", {0, 0, 30}, 0.0f},
                                           MirrorCase{"tilted_every_way_clipped", {10, 40, -20}, 0.25f}),
                         [](const ::testing::TestParamInfo<MirrorCase>& info) { return std::string(info.param.name); });

TEST_F(OceanTest, WavesDriftOnACircleAndTheMixFollowsTheAmbient) {
  // A phase speed of a quarter turn per 0.02 s frame.
  load(ocean_scene(Vec3(0.0f), 0.0f, 1.5707964f / 0.02f));
  world->singleton<engine::RenderSettings>().ambient_light = Vec4(0.5f, 0.25f, 1.0f, 1.0f);
  frames(1);
  const engine::TextureRef* bump = ocean().material()->get_texture("_BumpMap");
  ASSERT_NE(bump, nullptr);
  // The expected scales lie on a circle of radius 0.25 around (1.45, 1.45). Quarter turns take x
  // from 1.7 through 1.45 to 1.2 over three frames, while y goes from 1.45 to 1.7.
  EXPECT_NEAR(bump->scale.x, 1.7f, 1e-5f);
  EXPECT_NEAR(bump->scale.y, 1.45f, 1e-5f);
  frames(1);
  EXPECT_NEAR(bump->scale.x, 1.45f, 1e-5f);
  EXPECT_NEAR(bump->scale.y, 1.7f, 1e-5f);
  // The weights give the luminance of the ambient colour: 0.1495 + 0.14675 + 0.114 = 0.41025,
  // which the identity curve passes through.
  EXPECT_NEAR(ocean().material()->get_float("_Refl_mix_factor"), 0.299f * 0.5f + 0.587f * 0.25f + 0.114f, 1e-5f);

  world->send(at("/Ocean"), "disable_item");
  // A value the handler would not compute here serves as a marker: if the next frame wrote the
  // factor, -1 would be gone.
  ocean().material()->set_float("_Refl_mix_factor", -1.0f);
  frames(1);
  EXPECT_EQ(ocean().material()->get_float("_Refl_mix_factor"), -1.0f);  // untouched without reflection
  EXPECT_NEAR(bump->scale.x, 1.2f, 1e-5f);                              // the drift goes on
}

TEST_F(OceanTest, MessagesSwitchTheMirror) {
  load(ocean_scene());
  frames(1);
  // The flag, the mirror object's active state and the shader must change together, and they are
  // checked straight after the message with no frame in between.
  const auto expect_mirror = [&](bool on) {
    EXPECT_EQ(ocean().reflection_state, on);
    EXPECT_EQ(ocean().mirror_object()->active_self(), on);
    EXPECT_EQ(ocean().material()->shader, on ? "my_shaders/ocean_spec_reflect" : "my_shaders/ocean_spec_fresnel");
  };
  world->broadcast(at("/Ocean"), "set_ocean_mirror", false);
  expect_mirror(false);
  const Vec3 parked = ocean().mirror_object()->position();
  // Moving the observer would move a working mirror, so an unchanged position shows that the
  // handler stops following while reflection is off.
  at("/Observer").set_position(Vec3(30, 8, 4));
  frames(1);
  expect_vec(ocean().mirror_object()->position(), parked);
  world->broadcast(at("/Ocean"), "enable_item");
  expect_mirror(true);
  world->broadcast(at("/Ocean"), "disable_item");
  expect_mirror(false);
  world->broadcast(at("/Ocean"), "set_ocean_mirror", true);
  expect_mirror(true);

  // Reflection is on at this point, so enabling with a shader that cannot be found has to turn it
  // off and not merely leave it off.
  ocean().shader_top = "my_shaders/no_such_shader";
  world->broadcast(at("/Ocean"), "enable_item");
  EXPECT_FALSE(ocean().reflection_state);
  EXPECT_FALSE(ocean().mirror_object()->active_self());
}

TEST_F(OceanTest, DestroyingTheOceanRemovesTheMirror) {
  load(ocean_scene());
  frames(1);
  // Fetched before the destruction, because the component can no longer be asked for its texture
  // afterwards.
  const auto rt = ocean().RT;
  world->destroy(at("/Ocean"));
  frames(1);
  EXPECT_EQ(world->find_path("/Ocean/Mirror_cam", true), nullptr);
  EXPECT_FALSE(rt->created);
}

TEST_F(OceanTest, WithoutARendererTheOceanIsInert) {
  load(R"({"objects": [{"name": "Ocean", "components": [{"type": "ocean_handler"}]}]})");
  frames(2);
  // The message must be harmless even though the handler never set up a mirror.
  world->broadcast(at("/Ocean"), "set_ocean_mirror", true);
  EXPECT_EQ(ocean().mirror_object(), nullptr);
  EXPECT_TRUE(world->log.contains("ocean_handler on \"/Ocean\""));
}

}  // namespace
}  // namespace town_test
