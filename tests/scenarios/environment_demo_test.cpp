// The demo zones at dusk, in the rain and on B, and their groups and interior switched by distance and on G,
// as a visitor meets them: the time of day moved, keys pressed, the observer placed.
#include "engine/assets/assets.hpp"
#include "engine/render/guides.hpp"
#include "engine/render/render_model.hpp"
#include "tests/support/world_fixture.hpp"
#include "town/common/global_settings_script.hpp"

#include <string>
#include <vector>

namespace {

class EnvironmentDemo : public testing_support::WorldTest {
 protected:
  void open(const std::string& zone) {
    load_demo_zone(zone);
    frames(3);
  }
  void hour(float h) {
    comp<town::global_settings_script>("/App_control_and_GUI").time_of_day = h;
    frames(130);  // the sky's next update, then the reactions' clips
  }
  float angle_of(const std::string& path) { return glm::degrees(glm::angle(at(path).local_rotation())); }
  bool lamp_lit(const std::string& lamp) { return comp<engine::Light>(lamp).enabled(); }
  int lines_with(const std::string& fragment) { return static_cast<int>(world->log.count(fragment)); }
  // Lit panes grow over the glass at dusk and shrink back into the house at dawn.
  bool window_lit(const std::string& pane) { return at(pane).local_scale().x > 0.99f; }
};

TEST_F(EnvironmentDemo, AtDuskTheShuttersCloseAndTheLanternsLightAndAtDawnTheyUndo) {
  open("harbour");
  const std::string leaf = "/night_shutters/house_02/window_2/left";
  const float open_angle = angle_of(leaf);
  EXPECT_GT(open_angle, 160.0f);
  EXPECT_FALSE(lamp_lit("/lanterns/lantern_1/lamp"));
  hour(22);
  EXPECT_LT(angle_of(leaf), 1.0f);
  EXPECT_TRUE(lamp_lit("/lanterns/lantern_1/lamp"));
  EXPECT_TRUE(lamp_lit("/lanterns/lantern_4/lamp"));
  hour(10);
  EXPECT_NEAR(angle_of(leaf), open_angle, 0.5f);
  EXPECT_FALSE(lamp_lit("/lanterns/lantern_1/lamp"));
  EXPECT_EQ(lines_with("has no receiver"), 0);
  EXPECT_EQ(lines_with("does not fit"), 0);
}

TEST_F(EnvironmentDemo, WindowsLightAtDuskAndGoDarkAtDawnInBothZones) {
  for (const auto& [zone, pane] : {std::pair{"harbour", "/houses/house_02/lit_windows"},
                                   std::pair{"town_gate", "/houses/house_1/lit_windows"}}) {
    SCOPED_TRACE(zone);
    reset();
    open(zone);
    EXPECT_FALSE(window_lit(pane));
    hour(22);
    EXPECT_TRUE(window_lit(pane));
    hour(10);
    EXPECT_FALSE(window_lit(pane));
    EXPECT_EQ(lines_with("has no receiver"), 0);
  }
}

TEST_F(EnvironmentDemo, TheSunDiscHangsInTheSunsDirectionFromTheCamera) {
  open("harbour");
  hour(12);
  const engine::Vec3 cam = at("/observer/cam").position();
  const engine::Vec3 disc = at("/sky_discs/sun_disc").position();
  EXPECT_NEAR(glm::length(disc - cam), 450.0f, 0.5f);
  EXPECT_GT(disc.y - cam.y, 300.0f);  // high at noon
  const engine::Vec3 toward = glm::normalize(at("/jour_nuit/sun/disc_anchor").position() - cam);
  EXPECT_GT(glm::dot(glm::normalize(disc - cam), toward), 0.9999f);
}

TEST_F(EnvironmentDemo, RainComesOnAndGoesOffWithRAndTheButtonAndBTogglesTheWalls) {
  open("harbour");
  EXPECT_FALSE(at("/observer/rain").active_self());
  // Frames count from the world's first: the zone has run three.
  script(R"([{"frame": 5, "key": "r", "frames": 1}, {"frame": 12, "press": "/weather_controls"},
             {"frame": 16, "key": "b", "frames": 1}])");
  frames(4);
  EXPECT_TRUE(at("/observer/rain").active_self());
  EXPECT_EQ(at("/observer/rain").child_count(), 4u);
  EXPECT_EQ(lines_with("cloend:4"), 1);
  frames(8);
  EXPECT_FALSE(at("/observer/rain").active_self());
  auto plaster = world->singleton<engine::MaterialLibrary>().find("plaster");
  ASSERT_TRUE(plaster);
  EXPECT_NE(plaster->get_texture("_BumpMap"), nullptr);
  frames(5);
  EXPECT_EQ(plaster->get_texture("_BumpMap"), nullptr);
}

TEST_F(EnvironmentDemo, GoodsAndTheHouseInteriorAreShownOnlyNear) {
  open("town_gate");
  frames(150);  // every group tested again at least once where the observer stands
  const auto shown = [&](const std::string& path) { return at(path).active_self(); };
  EXPECT_TRUE(shown("/goods/goods_2/barrel_1"));  // beside the observer's start
  EXPECT_FALSE(shown("/house_interior/table"));   // 15 units off: beyond its 12
  at("/observer").set_position({0, 0.95f, 18});   // inside the walk-in house
  frames(150);
  EXPECT_TRUE(shown("/house_interior/table"));
  EXPECT_TRUE(shown("/house_interior/hearth"));
  at("/observer").set_position({0, 0.95f, -22});  // at the gate
  frames(150);
  EXPECT_FALSE(shown("/house_interior/furniture"));
  EXPECT_FALSE(shown("/goods/goods_2/barrel_1"));
  comp<town::global_settings_script>("/App_control_and_GUI").gestion_distance = false;
  frames(150);
  EXPECT_TRUE(shown("/house_interior/furniture"));
  EXPECT_TRUE(shown("/goods/goods_2/barrel_1"));
  EXPECT_EQ(lines_with("impossible de trouver la camera"), 0);
}

TEST_F(EnvironmentDemo, GSwitchesDistanceVisibilityOffAndOnAgain) {
  open("town_gate");
  at("/observer").set_position({0, 0.95f, -22});  // at the gate: the goods and the interior are far
  script(R"([{"frame": 160, "key": "g", "frames": 1}, {"frame": 320, "key": "g", "frames": 1}])");
  const auto shown = [&](const std::string& path) { return at(path).active_self(); };
  const std::vector<std::string> far = {"/goods/goods_2/barrel_1", "/house_interior/table",
                                        "/house_interior/furniture"};
  frames(156);  // up to frame 159
  for (const std::string& p : far) EXPECT_FALSE(shown(p)) << p;
  frames(1);
  EXPECT_FALSE(comp<town::global_settings_script>("/App_control_and_GUI").gestion_distance);
  EXPECT_EQ(lines_with("gestion_distance: off"), 1);
  frames(150);  // every group tested again
  for (const std::string& p : far) EXPECT_TRUE(shown(p)) << p;
  frames(10);  // frame 320: on again
  EXPECT_EQ(lines_with("gestion_distance: on"), 1);
  frames(150);
  for (const std::string& p : far) EXPECT_FALSE(shown(p)) << p;
}

TEST_F(EnvironmentDemo, TheSurveyGuidesStandTheWellOnItsSamples) {
  open("harbour");
  world->singleton<engine::Guides>().visible = true;
  engine::run_guide_hooks(*world);
  const auto& lines = world->singleton<engine::Guides>().lines();
  int under_well = 0;
  for (const engine::GuideLine& l : lines) {
    if (l.color == engine::Vec4(1, 0, 0, 1) && glm::distance(engine::Vec2(l.a.x, l.a.z), engine::Vec2(-15, 3)) < 1.2f)
      ++under_well;
  }
  EXPECT_GT(under_well, 40);
  EXPECT_EQ(lines_with("w=64   h=64 siz=(16.0, 2.0, 16.0)"), 1);
}

}  // namespace
