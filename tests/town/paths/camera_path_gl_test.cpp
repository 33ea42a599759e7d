// The camera path's capture mode on a real renderer: numbered PNGs of the screen's size.
#include "engine/assets/image.hpp"
#include "tests/support/gl_window.hpp"
#include "tests/support/working_folder.hpp"
#include "tests/support/world_fixture.hpp"
#include "tests/town/paths/spline_support.hpp"
#include "town/paths/camera_path.hpp"

#include <filesystem>

namespace town_test {
namespace {

using engine::Vec3;

constexpr int screen_w = 64;
constexpr int screen_h = 48;

using testing_support::line;

// The working folder is a member, so it is in place before SetUp creates "shots" by a relative
// path. That existing folder is what forces the capture on to "shots1".
class CameraPathGl : public testing_support::WorldTest {
 protected:
  void SetUp() override {
    std::filesystem::create_directories("shots");
    testing_support::require_gl(*world, reset_offscreen(screen_w, screen_h));
  }
  testing_support::WorkingFolder folder{"camera_path_gl"};
};

TEST_F(CameraPathGl, CaptureWritesOneScreenSizedPngPerFrameIntoTheNextFreeFolder) {
  load(R"({"objects": [
    {"name": "Cam", "components": [{"type": "Camera", "main": true, "clear_flags": 1,
                                    "background_color": [0, 0, 1, 1]}]},
    {"name": "Path", "components": [{"type": "camera_path", "cam": "/Cam", "simulation_mode": false}]}]})");
  auto& p = comp<town::camera_path>("/Path");
  p.folder = "shots";
  p.path = line(Vec3(-5, 0, 0), Vec3(5, 0, 0), 5);
  p.lookat = line(Vec3(-5, 0, 5), Vec3(5, 0, 0), 5);
  // Five handles hold three real ones, and the path needs a speed entry for each. The second
  // number, 0, keeps the speed as it is.
  p.path_handles_cam_speed.assign(3, engine::Vec2(1.0f, 0.0f));
  // One picture belongs to each frame, so three frames must leave exactly three files.
  frames(3);

  const std::filesystem::path folder = "shots1";
  EXPECT_EQ(p.screenshot_folder(), folder.string());
  EXPECT_TRUE(std::filesystem::is_empty("shots"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 3);
  for (const char* name : {"0001 shot.png", "0002 shot.png", "0003 shot.png"}) {
    engine::Image image;
    std::string error;
    ASSERT_TRUE(engine::decode_image(image, folder / name, error)) << name << ": " << error;
    EXPECT_EQ(image.width, screen_w) << name;
    EXPECT_EQ(image.height, screen_h) << name;
    // Bytes 0 and 2 are red and blue of the first pixel. Nothing in the scene is drawn over the
    // background, so the pixel shows that the file holds a really rendered view and not an empty
    // buffer.
    EXPECT_EQ(image.rgba[2], 255) << name << ": the camera's clear blue";
    EXPECT_EQ(image.rgba[0], 0) << name;
  }
}

}  // namespace
}  // namespace town_test
