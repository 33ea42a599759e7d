// The environment components on real pixels: offscreen GL, fixed frames, pixels read back.
#include "engine/assets/assets.hpp"
#include "engine/assets/primitives.hpp"
#include "engine/capture/capture.hpp"
#include "tests/support/gl_window.hpp"
#include "tests/town/environment/environment_world.hpp"
#include "town/common/global_settings_script.hpp"
#include "town/environment/ocean_handler.hpp"
#include "town/environment/sun_flare_occlusion_handler.hpp"

namespace town_test {
namespace {

using engine::Vec3;
using engine::Vec4;

// Kept small because pixels are read back to memory. The width is also checked against the grabbed
// frame, so a frame of another size does not pass unnoticed.
constexpr int screen_w = 64;
constexpr int screen_h = 48;

// Fixture for tests that need a real GL context. It gives the scenes the meshes and flat-coloured
// materials they refer to by name, and it turns a rendered frame into one brightness number.
class EnvironmentGl : public EnvironmentTest {
 protected:
  void SetUp() override {
    testing_support::require_gl(*world, reset_offscreen(screen_w, screen_h));
    // A skip or fatal failure inside a helper leaves the helper but not its caller, so SetUp has
    // to look for both itself before it goes on to the assets.
    if (IsSkipped() || HasFatalFailure()) return;
    world->singleton<engine::Assets>().set_root(TOWN_CONTENT_DIR);
    world->singleton<engine::Assets>().add_mesh("cube", engine::make_cube(1.0f));
    world->singleton<engine::Assets>().add_mesh("water", engine::make_plane(20.0f, 1));
    // A single number fills all four channels, so this is opaque white.
    unlit("white", Vec4(1.0f));
    unlit("red", Vec4(1.0f, 0.0f, 0.0f, 1.0f));
    unlit("blue", Vec4(0.0f, 0.0f, 1.0f, 1.0f));
  }

  void unlit(const std::string& name, Vec4 color) { material(name, "unlit")->set_color("_Color", color); }

  // The margins of 0.1 allow for rounding in the texture's format. Alpha is not looked at.
  static bool is_red(Vec4 c) { return c.x > 0.9f && c.y < 0.1f && c.z < 0.1f; }

  // Mean brightness of the rendered screen.
  float screen_brightness() {
    // The check below is an EXPECT because the ASSERT macros return without a value and cannot be
    // used in a function that returns a float. After a failed grab the code therefore still runs
    // on, and an empty frame must be handled at the end.
    engine::FramePixels f;
    EXPECT_TRUE(world->find_service<engine::Capture>()->source()->grab_frame(*world, f));
    EXPECT_EQ(f.width, screen_w);
    double sum = 0.0;
    // Pixels are four bytes each. The bound i + 3 keeps an incomplete last pixel from being read
    // past the end, and the alpha byte is left out of the sum.
    for (std::size_t i = 0; i + 3 < f.rgba.size(); i += 4) {
      sum += 0.299 * f.rgba[i] + 0.587 * f.rgba[i + 1] + 0.114 * f.rgba[i + 2];
    }
    // Size / 4 is the number of pixels, 3072 for a 64 by 48 screen, and 255 scales bytes to the
    // range 0 to 1. The weights add up to 1, so an all-white frame gives 1. An empty frame gives 0
    // instead of a division by zero.
    return f.rgba.empty() ? 0.0f : static_cast<float>(sum / (f.rgba.size() / 4) / 255.0);
  }
};

// The sun lies along +z from the observer; a wall at z = 10 sits on the occluding layer 9 or not.
const char* const flare_scene = R"({"objects": [
  {"name": "Sun", "rotation": [0, 180, 0]},
  {"name": "Observer", "children": [
    {"name": "Camera", "components": [{"type": "Camera", "main": true, "clear_flags": 1,
                                       "background_color": [0, 0, 0, 1]}], "children": [
      {"name": "Glare", "components": [{"type": "sun_flare_occlusion_handler", "sun": "/Sun",
        "flare_near": "/FlareNear", "flare_far": "/FlareFar", "camera_layer_mask": 512}]}]}]},
  {"name": "FlareNear", "layer": 3, "components": [{"type": "MeshRenderer", "mesh": "cube", "material_name": "flare"}]},
  {"name": "FlareFar", "layer": 3},
  {"name": "Wall", "position": [0, 0, 10], "scale": [4, 4, 1],
   "components": [{"type": "MeshRenderer", "mesh": "cube", "material_name": "blue"}]}
]})";

// The handler's mask is 512, which is 1 << 9, so the wall counts as an occluder on layer 9 and not
// on layer 0. The wall is moved between layers in one running scene, so the texture has to follow
// the change.
TEST_F(EnvironmentGl, OcclusionTextureIsRedUnlessAnOccluderHidesTheSun) {
  material("flare", "flare");
  load(flare_scene);
  frames(1);
  auto& handler = comp<town::sun_flare_occlusion_handler>("/Observer/Camera/Glare");
  const auto rt = handler.occlusion_texture();
  ASSERT_TRUE(rt);
  EXPECT_FALSE(rt->read_back) << "the flare reads its texture on the graphics side only";
  // Reading pixels on the CPU needs the read-back that is off by default. It is switched on before
  // the frames in the loop, so their results can be read.
  rt->read_back = true;
  engine::SceneObject& wall = at("/Wall");
  struct Case {
    bool wall_active;
    int wall_layer;
    bool red;
  };
  // No wall leaves the texture red, a wall on layer 9 clears it, and the same wall on layer 0
  // makes it red again. The last row repeats the second to show that the occluder is noticed again
  // after a red result.
  const Case cases[] = {{false, 9, true}, {true, 9, false}, {true, 0, true}, {true, 9, false}};
  for (const Case& k : cases) {
    wall.set_active(k.wall_active);
    wall.set_layer(k.wall_layer);
    frames(1);
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 2; ++x) {
        EXPECT_EQ(is_red(rt->pixel(x, y)), k.red)
            << "wall " << (k.wall_active ? "on layer " + std::to_string(k.wall_layer) : "away") << ", pixel " << x
            << "," << y;
      }
    }
  }
}

// The water plane y = 0 on layer 4, a white box above it and a red one below it.
const char* const ocean_zone = R"({"objects": [
  {"name": "Eye", "position": [0, 1, -6], "components": [{"type": "Camera", "main": true, "aspect": 1,
                                                         "clear_flags": 1, "background_color": [0, 0, 0, 1]}]},
  {"name": "Above", "position": [0, 1.5, 0], "scale": [0.8, 0.8, 0.8],
   "components": [{"type": "MeshRenderer", "mesh": "cube", "material_name": "white"}]},
  {"name": "Below", "position": [0, -1.5, 0], "scale": [0.8, 0.8, 0.8],
   "components": [{"type": "MeshRenderer", "mesh": "cube", "material_name": "red"}]},
  {"name": "Ocean", "layer": 4, "components": [{"type": "MeshRenderer", "mesh": "water", "material_name": "sea"},
    {"type": "ocean_handler", "cam_layers": 4294967279, "render_texture_size": 32}]}
]})";

// The mask 4294967279 is all 32 bits except bit 4 (value 16), so the water on layer 4 is left out
// of its own reflection. Both boxes are on layers the mask admits, which means the red box must be
// kept out by the water plane and not by its layer.
TEST_F(EnvironmentGl, MirrorShowsTheBoxAboveTheWaterMirroredAndNothingOfTheBoxBelow) {
  material("sea", "my_shaders/ocean_spec_fresnel");
  load(ocean_zone);
  frames(1);
  auto& ocean = comp<town::ocean_handler>("/Ocean");
  ASSERT_TRUE(ocean.RT);
  EXPECT_FALSE(ocean.RT->read_back) << "the ocean shader samples the reflection on the graphics side only";
  ocean.RT->read_back = true;
  // The frame rendered before the switch has no pixels to read, so another one is needed.
  frames(1);
  const engine::Camera& eye = comp<engine::Camera>("/Eye");
  // Finds the texel of the reflection that lies where the eye sees the point p. Viewport
  // coordinates run from 0 to 1 and the texture is 32 texels wide and high, so 0.5 maps to texel
  // 16. The eye's aspect of 1 matches the square texture.
  const auto at_view_of = [&](Vec3 p) {
    const Vec3 v = eye.world_to_viewport(p);
    return ocean.RT->pixel(static_cast<int>(v.x * 32.0f), static_cast<int>(v.y * 32.0f));
  };
  // Mirroring in the plane y = 0 flips the sign of y, so the white box at 1.5 appears at -1.5.
  const Vec4 mirrored_above = at_view_of(Vec3(0.0f, -1.5f, 0.0f));
  // The red box at -1.5 would appear at 1.5 if it were drawn. The white box would also show up
  // here if the picture were not mirrored, so a black texel rules out both errors.
  const Vec4 mirrored_below = at_view_of(Vec3(0.0f, 1.5f, 0.0f));
  for (int i = 0; i < 3; ++i) {
    EXPECT_GT(mirrored_above[i], 0.9f) << "the white box above the water, mirrored; channel " << i;
    EXPECT_LT(mirrored_below[i], 0.1f) << "nothing of the red box below the water; channel " << i;
  }
}

// Looking up into an empty sky: only the skybox, tinted by the hour, fills the screen.
const char* const sky_scene = R"({"objects": [
  {"name": "App_control_and_GUI", "components": [{"type": "global_settings_script", "time_of_day": 12}]},
  {"name": "jour_nuit", "components": [{"type": "jour_nuit", "angle_azimuth": 25,
    "light_soleil": "/jour_nuit/sun", "light_lune": "/jour_nuit/moon", "soleil_base_color": [1, 0.96, 0.88, 1],
    "FogColor": [0.85, 0.9, 1, 1], "intensite_lune_zenith": 0.25, "facteur_spread_amb_light": 0.35,
    "ambient_etoiles": [0.05, 0.06, 0.1, 1], "courbe_spread_fog": "fog_by_hour",
    "skybox_0_6": "sky_night", "skybox_6_12": "sky_morning", "skybox_12_17": "sky_day", "skybox_17_24": "sky_evening",
    "fondu_nuit_matin": "fade_night_morning", "fondu_matin_jour": "fade_morning_day",
    "fondu_jour_soir": "fade_day_evening", "fondu_soir_nuit": "fade_evening_night"}],
   "children": [{"name": "sun", "rotation": [-90, 0, 0], "components": [{"type": "Light"}]},
                {"name": "moon", "rotation": [90, 0, 0], "components": [{"type": "Light", "intensity": 0.25}]}]},
  {"name": "Eye", "position": [40, 2, -60], "rotation": [-40, 0, 0], "components": [{"type": "Camera", "main": true}]}
]})";

TEST_F(EnvironmentGl, SkyIsBrightAtNoonAndDarkAtMidnight) {
  load(sky_scene);
  run(0.6f);  // the first update comes half a second after start
  const float noon = screen_brightness();
  // Midnight is reached from noon: an hour of exactly 0 at start is never worked on.
  comp<town::global_settings_script>("/App_control_and_GUI").time_of_day = 0.0f;
  // Again longer than the half second between updates, so the new hour has been worked on before
  // the screen is measured.
  run(0.6f);
  const float midnight = screen_brightness();
  EXPECT_GT(noon, 0.35f);      // measured about 0.52
  EXPECT_LT(midnight, 0.15f);  // measured about 0.01
  // Not implied by the two limits above: a midnight of 0.14 with a noon of 0.4 would pass both,
  // but fails here because 4 * 0.14 is 0.56.
  EXPECT_GT(noon, midnight * 4.0f);
}

}  // namespace
}  // namespace town_test
