// The player's --screenshot from outside: the PNG is the last frame shown, HUD included.
#include "tests/support/gl_window.hpp"
#include "tests/support/player_run.hpp"

#include <stb_image.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using testing_support::run_player;

TEST(PlayerPicture, TheScreenshotIsTheLastFrameWithItsHud) {
  const fs::path dir = fs::path(::testing::TempDir()) / "player_picture";
  fs::create_directories(dir);
  const fs::path scene = dir / "picture.json", shot = dir / "shot.png";
  fs::remove(shot);
  // The HUD's rectangle is in pixels of a 720-pixel-high screen: here the left quarter.
  std::ofstream(scene) << R"({"objects": [
    {"name": "eye", "components": [{"type": "Camera", "main": true, "clear_flags": 1,
                                    "background_color": [0, 0, 1, 1]}]},
    {"name": "hud", "components": [{"type": "HudImage", "color": [1, 0, 0, 1], "rect": [0, 0, 240, 720]}]}]})";
  const auto r = run_player(
      scene.string() + " --offscreen --size 64x48 --frames 3 --frame-time 0.02 --screenshot " + shot.string(),
      "picture");
  // Without a picture the run fails: the skip comes first.
  int w = 0, h = 0, n = 0;
  stbi_uc* data = stbi_load(shot.c_str(), &w, &h, &n, 4);
  testing_support::require_gl_run(!data && !r.lines_with("no picture").empty());
  if (IsSkipped()) return;
  ASSERT_EQ(r.status, 0);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(w, 64);
  EXPECT_EQ(h, 48);
  const auto at = [&](int x, int y) { return data + (static_cast<std::size_t>(y) * w + x) * 4; };
  EXPECT_GT(at(4, 24)[0], 250);  // the HUD's red
  EXPECT_LT(at(4, 24)[2], 5);
  EXPECT_GT(at(60, 24)[2], 250);  // the background's blue
  EXPECT_LT(at(60, 24)[0], 5);
  stbi_image_free(data);
}

}  // namespace
