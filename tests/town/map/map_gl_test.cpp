// The carried map on real pixels: the map shader samples "_MapTex" through its window, north up.
#include "engine/capture/capture.hpp"
#include "tests/support/gl_window.hpp"
#include "tests/town/map/map_world.hpp"

namespace town::testing {
namespace {

constexpr int screen_w = 64;
constexpr int screen_h = 48;

// Quadrants of the map texture: red south-west, green south-east, blue north-west, white north-east.
engine::Image quadrants() {
  engine::Image img;
  img.width = img.height = 64;
  img.rgba.resize(64 * 64 * 4);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      const bool east = x >= 32, north = y >= 32;  // rows bottom first
      std::uint8_t* p = &img.rgba[(y * 64 + x) * 4];
      p[0] = (!north && !east) || (north && east) ? 255 : 0;
      p[1] = east ? 255 : 0;
      p[2] = north ? 255 : 0;
      p[3] = 255;
    }
  }
  return img;
}

class MapGl : public MapWorld {
 protected:
  void SetUp() override {
    testing_support::require_gl(*world, reset_offscreen(screen_w, screen_h));
    if (IsSkipped() || HasFatalFailure()) return;
    prepare();
  }
  // The shaders come from the content folder.
  void prepare() {
    world->singleton<engine::Assets>().set_root(TOWN_CONTENT_DIR);
    MapWorld::SetUp();
    world->singleton<engine::Assets>().add_texture("textures/map.png", quadrants());
  }
  engine::Vec4 pixel(const engine::FramePixels& f, int x, int y) {
    const std::uint8_t* p = &f.rgba[(static_cast<std::size_t>(y) * f.width + x) * 4];
    return engine::Vec4(p[0], p[1], p[2], p[3]) / 255.0f;
  }
};

TEST_F(MapGl, TheShownWindowIsCentredOnTheObserverWithTheNorthAtTheTop) {
  if (IsSkipped() || HasFatalFailure()) return;
  struct Case {
    float x;
    engine::Vec4 top, bottom;
  };
  // The window spans the whole texture (map_scale 1) centred at z / 2000 = 0.47: the screen's top shows the
  // northern half, its bottom the southern half.
  for (const Case c : {Case{500, {0, 0, 1, 1}, {1, 0, 0, 1}}, Case{1500, {1, 1, 1, 1}, {0, 1, 0, 1}}}) {
    at("/observer").set_position({c.x, 1, 940});
    handler().map_scale = 1.0f;
    look_down(85.0f);
    frames(600);
    ASSERT_TRUE(map().active_self());
    engine::FramePixels f;
    ASSERT_TRUE(world->find_service<engine::Capture>()->source()->grab_frame(*world, f));
    ASSERT_EQ(f.width, screen_w);
    const engine::Vec4 top = pixel(f, screen_w / 2, screen_h - 4), bottom = pixel(f, screen_w / 2, 4);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(top[k], c.top[k], 0.05f) << c.x << " top channel " << k;
      EXPECT_NEAR(bottom[k], c.bottom[k], 0.05f) << c.x << " bottom channel " << k;
    }
    ASSERT_TRUE(reset_offscreen(screen_w, screen_h));
    prepare();
  }
}

}  // namespace
}  // namespace town::testing
