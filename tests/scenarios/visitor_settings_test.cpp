// The visitor's settings over a restart: each choice made in the options window, the settings window or
// by a key is found back by a new player on the same settings file, in the harbour and across zones;
// the language switches the drawn texts both ways; the quit button tells that a second click quits.
#include "engine/audio/audio.hpp"
#include "engine/core/screen.hpp"
#include "engine/gui/gui.hpp"
#include "engine/hud/hud.hpp"
#include "engine/render/render_model.hpp"
#include "engine/settings/settings.hpp"
#include "tests/support/world_fixture.hpp"
#include "town/environment/ocean_handler.hpp"
#include "town/frame/show_settings.hpp"

#include <filesystem>

namespace visitor_settings_test {
namespace {

namespace fs = std::filesystem;
using engine::Key;

// Drives the harbour's menu, windows and keys as a visitor would and compares the outcome with the
// live services and the stored settings. A restart is a fresh world built on the same settings
// file, so whatever survives has gone through that file. HUD buttons are pressed by object path,
// while window controls are found by their drawn text and clicked at their place on the screen.
// Each helper runs frames after its input, because the checks read what those frames produced.
const std::string panel = "/App_control_and_GUI/menu/panel";
const std::string menu = "/App_control_and_GUI/menu";

class VisitorSettingsRun : public testing_support::WorldTest {
 protected:
  void SetUp() override {
    const fs::path dir = fs::path(testing::TempDir()) / "visitor_settings";
    fs::create_directories(dir);
    // Named after the running test so that tests do not share choices, and removed here so that
    // the first start finds no earlier ones. A later start in the same test keeps the file.
    file = dir / (std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + ".json");
    fs::remove(file);
  }
  // A new player on the same file, in the harbour.
  void start() {
    engine::ServiceOptions o;
    o.settings_file = file;
    reset(o);
    world->singleton<engine::Assets>().set_root(TOWN_CONTENT_DIR);
    world->scenes.add_folder(std::string(TOWN_CONTENT_DIR) + "/zones");
    world->set_scene_name("harbour");
    load(testing_support::demo_zone_text("harbour"));
    frames(3);
  }
  engine::Settings& settings() { return *world->find_service<engine::Settings>(); }
  engine::Gui& gui() { return *world->find_service<engine::Gui>(); }
  void press(const std::string& path) {
    // A failed ASSERT leaves this helper only; the calling test goes on with its next line.
    ASSERT_TRUE(world->find_service<engine::Hud>()->press(*world, path)) << path;
    frames(2);
  }
  void tap(Key k) {
    input->feed_key(k, true);
    input->feed_key(k, false);
    frames(2);
  }
  // The n-th control of a text in the last pass, clicked with the mouse.
  void click(const std::string& text, int n = 0) {
    // The count n drops only on controls whose text matches, labels left out, so n = 3 picks the
    // fourth match. It goes below zero after the hit, so later matches do not replace the found
    // one. The pointer leads into the GUI's record and is read before any frame runs.
    const engine::GuiCall* found = nullptr;
    for (const engine::GuiCall& c : gui().record()) {
      if (c.text == text && c.kind != engine::GuiKind::label && n-- == 0) found = &c;
    }
    ASSERT_NE(found, nullptr) << text;
    const float h = static_cast<float>(world->singleton<engine::Screen>().height);
    // The control's rectangle is measured from the top of the screen and the mouse from the
    // bottom, so y is turned over. On a screen 720 high, a control at y 100 and 20 high has its
    // middle at 110 and is clicked at 610.
    input->feed_mouse_position({found->rect.x + found->rect.z * 0.5f, h - (found->rect.y + found->rect.w * 0.5f)});
    // Press and release fall in different frames, so the GUI sees the button down in one pass and
    // up in a later one.
    input->feed_mouse_button(0, true);
    frames(1);
    input->feed_mouse_button(0, false);
    frames(2);
  }
  bool shown(const std::string& text) { return gui().find_text(text) != nullptr; }
  float field_of_view() { return comp<engine::Camera>("/observer/cam").field_of_view; }

  fs::path file;
};

TEST_F(VisitorSettingsRun, EveryChoiceComesBackAfterARestart) {
  start();
  press(menu);
  press(panel + "/options");
  click("Off", 0);  // water reflections
  click("Off", 3);  // shadows
  const engine::GuiCall* fog = nullptr;
  for (const engine::GuiCall& c : gui().record()) {
    // Matched by its beginning, since the rest of the text tells the current state and changes
    // with it.
    if (c.kind == engine::GuiKind::toggle && c.text.rfind(" Brouillard: ", 0) == 0) fog = &c;
  }
  ASSERT_NE(fog, nullptr);
  click(fog->text);
  EXPECT_FALSE(world->singleton<engine::RenderSettings>().fog);
  press(panel + "/reglages");  // closes the options window on its way
  EXPECT_FALSE(at(panel + "/options/window").active_in_hierarchy());
  ASSERT_TRUE(shown("Réinitialiser"));
  click("+", 0);  // mouse sensitivity
  click("+", 1);  // field of view
  click("-", 2);  // volume
  click("Inverser haut/bas");
  click("Son coupé");
  click("English");
  EXPECT_TRUE(shown("Reset"));
  EXPECT_FALSE(shown("Réinitialiser"));
  press(menu);
  tap(Key::f3);
  tap(Key::f11);

  // What the choices did at once.
  EXPECT_FLOAT_EQ(input->mouse_sensitivity, 0.1f * 1.1f);
  EXPECT_TRUE(input->invert_mouse_y);
  EXPECT_FLOAT_EQ(field_of_view(), 61.0f);
  // Silent through the mute. The volume keeps its own value, which is checked as 0.95 after the
  // restart.
  EXPECT_FLOAT_EQ(world->find_service<engine::AudioService>()->gain(), 0.0f);

  // A copy, taken before start() replaces the world and the settings service with it.
  const engine::VisitorSettings chosen = settings().values();
  start();
  EXPECT_EQ(settings().values(), chosen);
  EXPECT_FALSE(world->singleton<engine::RenderSettings>().fog);
  EXPECT_FALSE(comp<town::ocean_handler>("/ocean").reflection_state);
  EXPECT_EQ(comp<engine::Light>("/jour_nuit/sun").shadows, engine::ShadowMode::none);
  EXPECT_FLOAT_EQ(field_of_view(), 61.0f);
  EXPECT_TRUE(input->invert_mouse_y);
  EXPECT_FLOAT_EQ(input->mouse_sensitivity, 0.1f * 1.1f);
  const engine::AudioService& audio = *world->find_service<engine::AudioService>();
  EXPECT_TRUE(audio.mute);
  EXPECT_FLOAT_EQ(audio.master_volume, 0.95f);
  EXPECT_TRUE(at("/App_control_and_GUI/frame_rate").active_self());
  EXPECT_TRUE(chosen.full_screen);
  EXPECT_EQ(chosen.language, engine::Language::english);
  press(menu);
  press(panel + "/options");
  EXPECT_TRUE(shown(" Fog: off"));  // the window shows the remembered choice, in the chosen language
  press(panel + "/reglages");
  click("Français");
  EXPECT_TRUE(shown("Réinitialiser"));
  EXPECT_FALSE(shown("Reset"));
  click("Réinitialiser");
  // The expected values are worked out from the chosen ones, not from a new player's, so a choice
  // that with_window_defaults leaves alone has to survive the reset.
  EXPECT_EQ(settings().values(), town::with_window_defaults(chosen));
  EXPECT_NEAR(field_of_view(), 60.0f, 0.5f);  // the zone's own, as its first frame had it
  EXPECT_FALSE(input->invert_mouse_y);
}

TEST_F(VisitorSettingsRun, TheControlsOverlayNamesTheBoundKeysInTheChosenLanguage) {
  const auto overlay = [&] { return comp<engine::HudText>("/App_control_and_GUI/controls").text; };
  start();
  press(menu);
  press(panel + "/reglages");
  click("English");
  // F1 is tapped only while the overlay is inactive, so the check does not depend on how the
  // window left it.
  if (!at("/App_control_and_GUI/controls").active_self()) tap(Key::f1);
  ASSERT_TRUE(at("/App_control_and_GUI/controls").active_self());
  // Searching from position 0 and expecting 0 compares the beginning only; the lines after these
  // are free to change.
  EXPECT_EQ(overlay().rfind("Controls\nWalk: W A S D or arrows\nRun: Right Shift\n", 0), 0u) << overlay();
  click("Français");
  if (!at("/App_control_and_GUI/controls").active_self()) tap(Key::f1);
  EXPECT_EQ(overlay().rfind("Commandes\nMarcher : W A S D ou flèches\nCourir : Maj droite\n", 0), 0u) << overlay();
}

TEST_F(VisitorSettingsRun, TheLookFollowsTheInvertedMouseAndTheReadoutCrossesZones) {
  start();
  input->feed_mouse_motion({0.0f, 10.0f});
  frames(1);
  const float up = input->axis("Mouse Y");
  tap(Key::f3);
  // The whole set of values is copied, altered and handed back, so the readout just switched on by
  // F3 stays as it is.
  engine::VisitorSettings v = settings().values();
  v.invert_y = true;
  settings().change(*world, v);
  input->feed_mouse_motion({0.0f, 10.0f});
  frames(1);
  EXPECT_GT(up, 0.0f);
  // The same motion of 10 is fed before and after the change, so the axis must differ in sign
  // alone.
  EXPECT_FLOAT_EQ(input->axis("Mouse Y"), -up);
  world->load_scene("town_gate");
  frames(3);
  EXPECT_TRUE(at("/App_control_and_GUI/frame_rate").active_self());
}

TEST_F(VisitorSettingsRun, TheFirstClickOnQuitSaysASecondOneQuitsUntilItsTimeIsOver) {
  start();
  press(menu);
  const std::string note = panel + "/quit/note";
  EXPECT_FALSE(at(note).active_in_hierarchy());
  press(panel + "/quit");
  EXPECT_TRUE(at(note).active_in_hierarchy());
  EXPECT_EQ(comp<engine::HudText>(note).text, "Cliquez encore pour quitter");
  // A frame is 0.02 s and press has already run two, so the note is still there at about 2.84 s
  // and gone by about 3.24 s.
  frames(140);  // 2.8 s
  EXPECT_TRUE(at(note).active_in_hierarchy());
  frames(20);
  EXPECT_FALSE(at(note).active_in_hierarchy());
  EXPECT_FALSE(world->quit_requested());
}

}  // namespace
}  // namespace visitor_settings_test
