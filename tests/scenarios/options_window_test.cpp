// The harbour's options window, opened from the menu: each choice reaches the render settings or the
// component that draws it; the welcome text fades out and comes back with the display-mode button.
#include "engine/assets/assets.hpp"
#include "engine/core/screen.hpp"
#include "engine/gui/gui.hpp"
#include "engine/hud/hud.hpp"
#include "engine/render/render_model.hpp"
#include "tests/support/world_fixture.hpp"
#include "town/environment/ocean_handler.hpp"
#include "town/environment/sun_flare_occlusion_handler.hpp"
#include "town/frame/show_options.hpp"

#include <fmt/format.h>

#include <cmath>

namespace {

// Plays the harbour zone as a visitor would and then reads the outcome from the render settings
// and the components. Buttons of the HUD are pressed by object path, while the window's own
// controls are found by text in the GUI's record and clicked with fed mouse input. Both helpers
// run frames after acting, so the next lookup sees an up-to-date record. The window is drawn only
// while the menu and its options are open, so those presses come first.
const std::string menu = "/App_control_and_GUI/menu";
const std::string options = "/App_control_and_GUI/menu/panel/options";
const std::string window = options + "/window";

class HarbourOptions : public testing_support::WorldTest {
 protected:
  void SetUp() override {
    load_demo_zone("harbour");
    frames(3);
  }
  void press(const std::string& path) {
    ASSERT_TRUE(world->find_service<engine::Hud>()->press(*world, path)) << path;
    frames(2);
  }
  engine::Gui& gui() { return *world->find_service<engine::Gui>(); }
  engine::RenderSettings& settings() { return world->singleton<engine::RenderSettings>(); }
  // The n-th control of a text in the last pass.
  const engine::GuiCall* control(const std::string& text, int n) {
    for (const engine::GuiCall& c : gui().record()) {
      // Labels are passed over, and n drops only on a match, since && stops at the first false
      // test. With n = 2 the first two matches lower it to 0 and the third is returned.
      if (c.text == text && c.kind != engine::GuiKind::label && n-- == 0) return &c;
    }
    return nullptr;
  }
  void click(const std::string& text, int n) {
    const engine::GuiCall* c = control(text, n);
    ASSERT_NE(c, nullptr) << text << " " << n;
    const engine::Vec2 at(c->rect.x + c->rect.z * 0.5f, c->rect.y + c->rect.w * 0.5f);
    const float h = static_cast<float>(world->singleton<engine::Screen>().height);
    // The GUI measures y from the top of the screen and the input from the bottom: on a
    // 720-pixel-high screen a centre at 110 is fed as 610.
    input->feed_mouse_position({at.x, h - at.y});
    // Press and release fall in separate frames, so the GUI sees both.
    input->feed_mouse_button(0, true);
    frames(1);
    input->feed_mouse_button(0, false);
    frames(2);
  }
};

TEST_F(HarbourOptions, TheMenuOpensTheWindowAndEachChoiceReachesWhatDrawsIt) {
  EXPECT_EQ(gui().find_text(" Brouillard: Inactif"), nullptr);
  press(menu);
  press(options);
  ASSERT_TRUE(at(window).active_in_hierarchy());
  ASSERT_TRUE(settings().fog);  // switched on by the start-up settings
  // Built from the live settings because click() below needs the button's exact text.
  const std::string fog = fmt::format(" Brouillard: {:.0f}-{:.0f}m", std::nearbyint(settings().fog_start_distance),
                                      std::nearbyint(settings().fog_end_distance));
  ASSERT_NE(gui().find_text(fog), nullptr) << fog;

  auto& ocean = comp<town::ocean_handler>("/ocean");
  auto& glare = comp<town::sun_flare_occlusion_handler>("/observer/cam/glare");
  ASSERT_TRUE(ocean.reflection_state);
  ASSERT_TRUE(glare.sun_flare_status);
  // The index is the row in drawing order: 0 reflections, 1 sun flare, 2 anti-aliasing, 3 sun
  // shadows. "On" counts the same way.
  click("Off", 0);
  EXPECT_FALSE(ocean.reflection_state);
  click("Off", 1);
  EXPECT_FALSE(glare.sun_flare_status);
  EXPECT_FALSE(at("/observer/cam/glare/flare_far").active_self());
  click("Off", 2);
  EXPECT_EQ(settings().anti_aliasing, 0);
  click("Off", 3);
  EXPECT_EQ(comp<engine::Light>("/jour_nuit/sun").shadows, engine::ShadowMode::none);
  click(fog, 0);
  EXPECT_FALSE(settings().fog);
  ASSERT_NE(gui().find_text(" Brouillard: Inactif"), nullptr);

  click("On", 0);
  EXPECT_TRUE(ocean.reflection_state);
  click("On", 1);
  EXPECT_TRUE(glare.sun_flare_status);
  click("On", 2);
  EXPECT_EQ(settings().anti_aliasing, 4);
  click("On", 3);
  EXPECT_EQ(comp<engine::Light>("/jour_nuit/sun").shadows, engine::ShadowMode::soft);

  // Closing the menu closes the window with it and frees the observer.
  press(menu);
  EXPECT_FALSE(at(window).active_in_hierarchy());
  // Fog is still off here, so an open window would draw this text.
  EXPECT_EQ(gui().find_text(" Brouillard: Inactif"), nullptr);
  EXPECT_EQ(world->log.count("GUI skin"), 0u);
}

TEST_F(HarbourOptions, TheDeviceIsDescribedBesideTheWindow) {
  press(menu);
  press(options);
  const std::string& text = comp<engine::HudText>(window + "/device").text;
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  EXPECT_EQ(text.rfind("Système : ", 0), 0u) << text;
  EXPECT_NE(text.find("Carte Graph. : none ---> none"), std::string::npos) << text;
}

TEST_F(HarbourOptions, TheWelcomeFadesAndTheDisplayModeButtonShowsItsText) {
  const std::string path = "/App_control_and_GUI/fading_text";
  EXPECT_EQ(comp<engine::HudText>(path).text, "Bienvenue au port");
  frames(400);
  EXPECT_FALSE(at(path).active_self());
  press("/App_control_and_GUI/modes");
  EXPECT_TRUE(at(path).active_self());
  EXPECT_EQ(comp<engine::HudText>(path).text, "Montrer tous les déclencheurs");
  // The fade had ended, so the button must restore the opacity as well as the text.
  EXPECT_FLOAT_EQ(comp<engine::HudText>(path).color.w, 1.0f);
}

}  // namespace
