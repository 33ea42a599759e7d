// When a scene's image textures are decoded: with a picture, as the scene loads, so that the first frame
// that draws a large one does not stall on it; headless, never before something asks for them.
#include "engine/assets/assets.hpp"
#include "engine/assets/image.hpp"
#include "engine/scene/scene_file.hpp"
#include "engine/scene/world.hpp"
#include "engine/services.hpp"
#include "tests/support/gl_window.hpp"
#include "town/register.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace engine {
namespace {

namespace fs = std::filesystem;

// One way of loading a scene, with the red value that tells when its image was decoded. The
// strings are held by pointer, which works because the cases pass literals and the constants
// below.
struct TextureCase {
  const char* name;
  const char* scene;
  Picture picture;
  std::uint8_t red;  // of the pixels kept: 255 the file as it was at load, 0 as it was changed after
};

// gtest calls this to print a parameter, so a failing case shows its name instead of the raw bytes
// of the struct.
void PrintTo(const TextureCase& c, std::ostream* os) { *os << c.name; }

class SceneTextures : public ::testing::TestWithParam<TextureCase> {
 protected:
  void SetUp() override {
    town::register_all_types();
    // The process id keeps test processes that run at the same time from painting over each
    // other's files.
    root = fs::temp_directory_path() / ("scene_textures_" + std::to_string(::getpid()));
    fs::create_directories(root / "materials");
    std::ofstream(root / "materials/wall.json") << R"({"shader": "standard", "textures": {"_MainTex": "t.png"}})";
    // The image must be on disk, in its first colour, before a scene load can decode it.
    paint(255);
    world.log.set_stderr(false);
    world.log.set_capture(true);
    world.singleton<Assets>().set_root(root);
    ServiceOptions o;
    o.picture = GetParam().picture;
    o.width = 32;
    o.height = 32;
    const bool picture = install_services(world, o).picture;
    // Only the cases with a picture depend on GL, so the headless ones also run where none is
    // available.
    if (o.picture != Picture::none) testing_support::require_gl(world, picture);
  }
  void TearDown() override { fs::remove_all(root); }
  void paint(std::uint8_t red) {
    const std::array<std::uint8_t, 4> rgba{red, 0, 255, 255};
    ASSERT_TRUE(write_png(root / "t.png", 1, 1, rgba.data()));
  }
  World world;
  fs::path root;
};

TEST_P(SceneTextures, AreDecodedAsTheSceneLoadsOnlyWhenDrawn) {
  if (IsSkipped() || HasFatalFailure()) return;
  ASSERT_TRUE(load_scene_text(world, GetParam().scene, "test scene").ok);
  // The same file is now rewritten with red 0. An image decoded during the load still holds 255,
  // while one first decoded by the request below reads 0.
  paint(0);
  const auto img = world.singleton<Assets>().texture("t.png", world.log);
  ASSERT_FALSE(img->placeholder);
  EXPECT_EQ(img->rgba[0], GetParam().red);
}

// The image is reached indirectly here: the scene names the material, and wall.json names t.png.
constexpr const char* renderer_scene =
    R"({"objects": [{"name": "wall", "components": [{"type": "MeshRenderer", "material_name": "wall"}]}]})";
constexpr const char* inactive_renderer_scene =
    R"({"objects": [{"name": "later", "active": false, "components": [{"type": "MeshRenderer", "material_name": "wall"}]}]})";
constexpr const char* hud_scene =
    R"({"objects": [{"name": "sign", "components": [{"type": "HudImage", "texture": "t.png"}]}]})";

// The inactive renderer expects 255 too: its texture is decoded at load although its object is not
// yet active.
INSTANTIATE_TEST_SUITE_P(
    Textures, SceneTextures,
    ::testing::Values(TextureCase{"RendererMaterialDrawn", renderer_scene, Picture::offscreen, 255},
                      TextureCase{"RendererMaterialHeadless", renderer_scene, Picture::none, 0},
                      TextureCase{"InactiveRendererDrawn", inactive_renderer_scene, Picture::offscreen, 255},
                      TextureCase{"HudImageDrawn", hud_scene, Picture::offscreen, 255},
                      TextureCase{"HudImageHeadless", hud_scene, Picture::none, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace engine
