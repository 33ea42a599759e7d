// The bundled zones' points of interest and street volumes, as the observer meets them.
#include "engine/gui/gui.hpp"
#include "engine/hud/hud.hpp"
#include "tests/town/observer/observer_world.hpp"
#include "town/interaction/scene_interaction_script.hpp"
#include "town/interaction/street_name_display.hpp"

namespace town {
namespace {

class DemoZone : public ::testing::Test {
 protected:
  void open(const std::string& zone) { w.load_demo_zone(zone); }
  const engine::Gui& gui() { return *w.world.find_service<engine::Gui>(); }
  // Places the observer, turned `yaw` degrees from +z about the vertical.
  void face_from(engine::Vec3 position, float yaw = 0.0f) {
    // The observer is placed directly, not walked, so the frames run afterwards are what let the
    // zone's volumes and window react to the new place.
    w.object("/observer").set_position(position);
    w.object("/observer").set_rotation(engine::euler(0.0f, yaw, 0.0f));
    w.run(3);
  }
  // A fresh world for each test, since googletest builds a new fixture every time.
  testing::ObserverWorld w;
};

struct PointCase {
  const char* zone;
  engine::Vec3 from;
  float yaw;
  const char* title;
};

// Googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PointCase; failures then name the zone and title.
void PrintTo(const PointCase& c, std::ostream* os) { *os << c.zone << ": " << c.title; }

class DemoPoints : public DemoZone, public ::testing::WithParamInterface<PointCase> {};

TEST_P(DemoPoints, ShowTheirTitleAndIconsAndOpenTheirStoredPicture) {
  const PointCase& c = GetParam();
  open(c.zone);
  face_from(c.from, c.yaw);
  ASSERT_NE(gui().find_text(c.title), nullptr) << c.title;
  w.input.feed_mouse_button(0, true);
  w.run(1);
  const auto& script = w.component<scene_interaction_script>("/interaction");
  EXPECT_TRUE(script.window_open());
  EXPECT_TRUE(script.picture().starts_with("gui/pictures/")) << script.picture();
  // A missing asset would still leave a window open, so the log is searched for any line that
  // mentions the skin or a GUI asset folder.
  for (const std::string& line : w.world.log.captured()) {
    EXPECT_EQ(line.find("GUI skin"), std::string::npos) << line;
    for (const char* asset : {"gui/pictures", "gui/icons", "gui/not_found", "gui/skin"}) {
      EXPECT_EQ(line.find(asset), std::string::npos) << line;
    }
  }
}

// Yaw 0 looks along +z and 180 along -z. Names use the index because the titles hold spaces and
// accents, which test names do not allow: harbour_0, harbour_1, town_gate_2.
INSTANTIATE_TEST_SUITE_P(
    Zones, DemoPoints,
    ::testing::Values(PointCase{"harbour", {-55.0f, 0.95f, 0.0f}, 0.0f, "La tour du port"},
                      PointCase{"harbour", {-14.0f, 0.95f, 18.0f}, 0.0f, "Le quai des pêcheurs"},
                      PointCase{"town_gate", {0.0f, 0.95f, -20.0f}, 180.0f, "La porte de la ville"}),
    [](const auto& info) { return std::string(info.param.zone) + "_" + std::to_string(info.index); });

// Being inside both volumes keeps the name already shown; the square's name appears only once z 10
// has left the street behind.
TEST_F(DemoZone, WalkingIntoOverlappingStreetsNamesTheOneLeftInside) {
  open("harbour");
  auto& text = w.component<engine::HudText>("/street_name");
  face_from({0.0f, 0.95f, 3.0f});
  EXPECT_EQ(text.text, "Rue du Port");
  face_from({-42.0f, 0.95f, 3.0f});  // the square overlaps the street here
  EXPECT_EQ(text.text, "Rue du Port");
  face_from({-42.0f, 0.95f, 10.0f});
  EXPECT_EQ(text.text, "Place de la Tour");
}

}  // namespace
}  // namespace town
