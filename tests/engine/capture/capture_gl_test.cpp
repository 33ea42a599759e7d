// Screenshots on a real offscreen renderer are the frames as they were shown: HUD included, and
// taken before the end-of-frame destruction, whenever in the frame they were asked for.
#include "engine/assets/assets.hpp"
#include "engine/assets/image.hpp"
#include "engine/assets/primitives.hpp"
#include "engine/capture/capture.hpp"
#include "engine/hud/hud.hpp"
#include "engine/hud/register.hpp"
#include "engine/render/register.hpp"
#include "engine/render/render_model.hpp"
#include "engine/scene/world.hpp"
#include "engine/services.hpp"

#include "tests/support/gl_window.hpp"

#include <gtest/gtest.h>

#include <stb_image.h>

#include <filesystem>
#include <string>
#include <utility>

#include <unistd.h>

namespace engine {
namespace {

// The tests sample fixed pixels in this 64 by 48 frame: the HUD covers x 0 to 15, the box shows at
// the centre and the top right corner stays background.
constexpr int screen_w = 64;
constexpr int screen_h = 48;

// Asks for a screenshot from its GUI hook and destroys `leaving` at the end of the same frame.
class ShotFromGui : public Component {
 public:
  static void describe(TypeBuilder<ShotFromGui>&) {}
  std::filesystem::path file;
  ObjectRef leaving;
  // An empty `file` means nothing to do. The request and the destruction share one hook, so the
  // picture must still show `leaving` although its end is already asked for.
  void on_gui() override {
    if (file.empty()) return;
    // The exchange hands the path over and empties `file`, so the next frame's hook asks for
    // nothing.
    world().find_service<Capture>()->request_screenshot(std::exchange(file, {}));
    if (SceneObject* o = leaving.get()) world().destroy(*o);
  }
};

struct Rgb {
  int r, g, b;
};

class CaptureGl : public ::testing::Test {
 protected:
  void SetUp() override {
    register_render_types();
    register_hud_types();
    register_type<ShotFromGui>("ShotFromGui");
    testing_support::open_offscreen(world, screen_w, screen_h);
    // A skip or a fatal failure inside open_offscreen only returns from that function, so it has
    // to be looked for here before the camera is set up.
    if (IsSkipped() || HasFatalFailure()) return;
    // The process id keeps test processes that run side by side out of each other's folder.
    folder = std::filesystem::temp_directory_path() / ("capture_gl_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    SceneObject& eye = world.create_object("eye");
    eye.set_position(Vec3(0.0f, 0.0f, -3.0f));
    camera = &eye.add_component<Camera>();
    camera->main = true;
    camera->clear_flags = CameraClear::solid_color;
    // Pure blue here, green for the box and red for the HUD: one pixel tells which of the three
    // was drawn there.
    camera->background_color = Vec4(0.0f, 0.0f, 1.0f, 1.0f);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  void green_box() {
    SceneObject& o = world.create_object("box");
    auto& r = o.add_component<MeshRenderer>();
    r.own_mesh = std::make_shared<Mesh>(make_cube(1.0f));
    r.material = std::make_shared<Material>("unlit");
    r.material->set_color("_Color", Vec4(0.0f, 1.0f, 0.0f, 1.0f));
  }
  HudImage& red_hud_on_the_left() {
    auto& img = world.create_object("hud").add_component<HudImage>();
    img.color = Vec4(1.0f, 0.0f, 0.0f, 1.0f);
    // The left quarter of the screen, in the HUD's reference pixels.
    const float per_pixel = hud_reference_size.y / static_cast<float>(screen_h);
    // One screen pixel is 1/48 of the reference height, so the 16 pixel wide strip is a third of
    // that height in reference units.
    img.rect = ScreenRect(0.0f, 0.0f, screen_w / 4.0f * per_pixel, hud_reference_size.y);
    return img;
  }

  // The colour at a point of a PNG, from the top-left corner.
  static Rgb png_pixel(const std::filesystem::path& file, int x, int y) {
    int w = 0, h = 0, n = 0;
    // Four channels are asked for whatever the file holds, which fixes the step between pixels at
    // 4 bytes.
    stbi_uc* data = stbi_load(file.c_str(), &w, &h, &n, 4);
    // Every colour the tests expect has a channel at 255, so -1 fails the comparison despite its
    // tolerance of 3.
    if (!data) return {-1, -1, -1};
    // Rows run from the top: x 4, y 24 in a picture 64 wide starts at byte (24 * 64 + 4) * 4 =
    // 6160.
    const stbi_uc* p = data + (static_cast<std::size_t>(y) * w + x) * 4;
    const Rgb c{p[0], p[1], p[2]};
    stbi_image_free(data);
    return c;
  }
  static void expect_rgb(Rgb got, Rgb want, const char* what) {
    EXPECT_NEAR(got.r, want.r, 3) << what;
    EXPECT_NEAR(got.g, want.g, 3) << what;
    EXPECT_NEAR(got.b, want.b, 3) << what;
  }

  World world;
  Camera* camera = nullptr;
  std::filesystem::path folder;
};

TEST_F(CaptureGl, AShotAskedForInTheGuiPassIsTheFrameShownWithItsHud) {
  // A reference rather than a pointer, because the object is gone when the test asks about it
  // again.
  const ObjectRef hud = red_hud_on_the_left().game_object().ref();
  green_box();
  auto& shot = world.create_object("shot").add_component<ShotFromGui>();
  // A frame without a request goes first, so the shot is not of the very first frame.
  world.frame(0.02f);
  shot.file = folder / "gui.png";
  shot.leaving = hud;
  world.frame(0.02f);
  EXPECT_FALSE(hud.get());
  const auto file = folder / "gui.png";
  ASSERT_TRUE(std::filesystem::exists(file));
  expect_rgb(png_pixel(file, 4, screen_h / 2), {255, 0, 0}, "the HUD image destroyed after the frame");
  expect_rgb(png_pixel(file, screen_w / 2, screen_h / 2), {0, 255, 0}, "the box");
  expect_rgb(png_pixel(file, screen_w - 2, 1), {0, 0, 255}, "the background");
}

TEST_F(CaptureGl, AKeptLastFrameIsWrittenAsShownNotDrawnAgain) {
  // Keeping has to be switched on before the frame that is to be saved is drawn.
  HudImage& hud = red_hud_on_the_left();
  world.find_service<Capture>()->keep_last_frame(true);
  world.frame(0.02f);
  // After the last frame: never shown.
  hud.set_enabled(false);
  // If saving drew the scene again, the top right pixel would come out green and the HUD strip
  // would be missing.
  camera->background_color = Vec4(0.0f, 1.0f, 0.0f, 1.0f);
  const auto file = folder / "last.png";
  ASSERT_TRUE(save_frame_png(world, file));
  expect_rgb(png_pixel(file, screen_w - 2, 1), {0, 0, 255}, "the background shown");
  expect_rgb(png_pixel(file, 4, 1), {255, 0, 0}, "the HUD image");
}

}  // namespace
}  // namespace engine
