// Both bundled zones: the observer stands, looks down and reads the map it carries, then walks on.
#include "engine/render/render_model.hpp"
#include "tests/town/observer/observer_world.hpp"
#include "town/map/gui_3d.hpp"

namespace town {
namespace {

const std::string gui = "/observer/cam/3D_GUI";

// Look down 80 degrees at frame 30, stand until frame 600, then walk forward.
constexpr const char* script = R"({"events": [
  {"frame": 30, "mouse_motion": [0, -80]},
  {"frame": 600, "key": "w", "frames": 150}]})";

class MapCompass : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    w.load_demo_zone(GetParam());
    ASSERT_FALSE(w.input.load_text(script));
  }
  bool shown(const std::string& child) { return w.object(gui + "/" + child).active_self(); }
  testing::ObserverWorld w;
};

TEST_P(MapCompass, LookingDownShowsTheCompassAndCrosshairAtOnceTheMapAfterFourSecondsAndWalkingHidesIt) {
  w.run(29);
  EXPECT_FALSE(shown("compas"));
  EXPECT_FALSE(shown("crosshair"));
  EXPECT_FALSE(shown("carte"));
  w.run(1);
  EXPECT_NEAR(engine::euler_angles(w.object("/observer/cam").local_rotation()).x, 80.0f, 0.01f);
  EXPECT_TRUE(shown("compas"));
  EXPECT_TRUE(shown("crosshair"));
  EXPECT_FALSE(shown("carte"));
  int frames = 0;
  while (!shown("carte") && frames < 400) {
    w.run(1);
    ++frames;
  }
  EXPECT_GE(frames, 199);
  EXPECT_LE(frames, 202);
  w.run(570 - 30 - frames);
  ASSERT_TRUE(shown("carte"));
  EXPECT_TRUE(engine::nearly_equal(w.object(gui + "/carte").rotation(), engine::quat_identity()));
  // The texture window is centred on the observer.
  auto& handler = w.component<GUI_3D_handler>(gui);
  const engine::Vec3 p = w.object(gui).position();
  EXPECT_NEAR(handler.texture_offset().x + handler.map_scale / 2, p.x / 2000, 1e-6f);
  EXPECT_NEAR(handler.texture_offset().y + handler.map_scale / 2, p.z / 2000, 1e-6f);
  const auto* r = w.object(gui + "/carte").get_component<engine::MeshRenderer>();
  ASSERT_TRUE(r->material);
  EXPECT_EQ(r->material->get_texture("_MapTex")->offset, handler.texture_offset());
  EXPECT_EQ(w.world.log.count("Pas de material"), 0u);

  w.run(32);  // walking from frame 600
  EXPECT_FALSE(handler.is_map_on());
  EXPECT_FALSE(shown("crosshair"));
  EXPECT_TRUE(shown("compas"));  // still looking down
  w.run(100);
  EXPECT_FALSE(shown("carte"));
}

INSTANTIATE_TEST_SUITE_P(BothZones, MapCompass, ::testing::Values("harbour", "town_gate"));

}  // namespace
}  // namespace town
