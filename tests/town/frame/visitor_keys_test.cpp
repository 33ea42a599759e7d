// The demo zones as a desktop visitor meets them: Escape, the flythrough, the controls overlay, the
// frame-rate readout, the held pointer, and a HUD that stays on screen at any window size.
#include "town/frame/visitor_keys.hpp"

#include "engine/render/render_scale.hpp"
#include "engine/assets/assets.hpp"
#include "engine/core/screen.hpp"
#include "engine/hud/hud.hpp"
#include "tests/support/virtual_gamepad.hpp"
#include "tests/support/world_fixture.hpp"

#include <ostream>

namespace town_test {
namespace {

using engine::Key;

class VisitorKeys : public testing_support::WorldTest {
 protected:
  void load_zone(const std::string& zone) {
    world->singleton<engine::Assets>().set_root(TOWN_CONTENT_DIR);
    world->set_scene_name(zone);
    load(testing_support::demo_zone_text(zone));
    frames(2);
  }
  void tap(Key k) {
    input->feed_key(k, true);
    input->feed_key(k, false);
    frames(1);
  }
  bool active(const std::string& path) { return at(path).active_in_hierarchy(); }
};

TEST_F(VisitorKeys, EscapeOpensAndClosesTheMenuAndThePointerIsFreeWhileItIsOpen) {
  load_zone("town_gate");
  EXPECT_FALSE(active("/App_control_and_GUI/menu/panel"));
  EXPECT_TRUE(input->pointer_for_look);
  tap(Key::escape);
  frames(1);  // the freeze reaches the receivers through the global messenger
  EXPECT_TRUE(active("/App_control_and_GUI/menu/panel"));
  EXPECT_FALSE(input->pointer_for_look);
  tap(Key::escape);
  frames(1);
  EXPECT_FALSE(active("/App_control_and_GUI/menu/panel"));
  EXPECT_TRUE(input->pointer_for_look);
}

TEST_F(VisitorKeys, TheFlythroughClosesTheMenuAndEscapeGivesTheWalkBack) {
  load_zone("harbour");
  tap(Key::escape);
  input->feed_press("/App_control_and_GUI/menu/panel/flythrough");
  frames(3);
  EXPECT_TRUE(active("/flythrough"));
  EXPECT_FALSE(active("/App_control_and_GUI/menu/panel"));
  tap(Key::escape);  // leaves the flight, and opens no menu
  frames(1);
  EXPECT_FALSE(active("/flythrough"));
  EXPECT_FALSE(active("/App_control_and_GUI/menu/panel"));
  EXPECT_TRUE(input->pointer_for_look);
}

TEST_F(VisitorKeys, TheFlythroughEndsByItselfOnTheWalkingView) {
  load_zone("harbour");
  at("/flythrough").set_active(true);
  int flown = 0;
  for (; flown < 5000 && active("/flythrough"); ++flown) frames(1);
  EXPECT_FALSE(active("/flythrough"));
  EXPECT_GT(flown, 100);
  EXPECT_TRUE(active("/observer/cam"));
}

TEST_F(VisitorKeys, TheControlsOverlayGreetsTheFirstZoneAndComesBackOnF1) {
  load_zone("town_gate");
  const std::string overlay = "/App_control_and_GUI/controls";
  EXPECT_TRUE(active(overlay));
  EXPECT_NE(comp<engine::HudText>(overlay).text.find("Marcher"), std::string::npos);
  tap(Key::f1);  // the help key keeps it up: it toggles
  EXPECT_FALSE(active(overlay));
  tap(Key::f1);
  EXPECT_TRUE(active(overlay));
  tap(Key::w);
  EXPECT_FALSE(active(overlay));
  load_zone("town_gate");  // a later zone of the same run
  EXPECT_FALSE(at("/App_control_and_GUI/controls").active_self());
}

// The overlay names the keys bound when it opens, in the HUD's words; a key moved elsewhere shows where it went.
TEST_F(VisitorKeys, TheControlsOverlayShowsTheKeysBound) {
  load_zone("town_gate");
  const std::string overlay = "/App_control_and_GUI/controls";
  const std::string& text = comp<engine::HudText>(overlay).text;
  for (const char* line : {"Marcher : W A S D ou flèches", "Courir : Maj droite", "Sauter : Espace", "Menu : Échap",
                           "Heure du jour : P et M", "Aide : F1     Images par seconde : F3"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
  }
  input->bindings.bind(engine::KeyAction::help, Key::f2);
  input->bindings.bind(engine::KeyAction::jump, Key::right_ctrl);
  input->set_key_label(Key::w, "Z");  // the window names a French keyboard's keys
  tap(Key::enter);  // any key hides it
  tap(Key::f1);
  EXPECT_FALSE(active(overlay)) << "F1 is no longer the help key";
  tap(Key::f2);
  EXPECT_TRUE(active(overlay));
  EXPECT_NE(text.find("Marcher : Z A S D"), std::string::npos) << text;
  EXPECT_NE(text.find("Sauter : Ctrl droite"), std::string::npos) << text;
  EXPECT_NE(text.find("Aide : F2"), std::string::npos) << text;
}

// Start opens the menu; the D-pad walks the HUD's buttons and A presses the one it rests on.
TEST_F(VisitorKeys, AGamepadOpensTheMenuAndPressesItsButtons) {
  engine::ServiceOptions o;
  o.gamepad = true;
  reset(o);
  load_zone("town_gate");
  testing_support::VirtualGamepad pad;
  ASSERT_TRUE(pad.plugged_in()) << SDL_GetError();
  const auto tap_pad = [&](SDL_GameControllerButton b) {
    pad.button(b, true);
    frames(1);
    pad.button(b, false);
    frames(1);
  };
  frames(1);
  tap_pad(SDL_CONTROLLER_BUTTON_START);
  EXPECT_TRUE(active("/App_control_and_GUI/menu/panel"));
  const engine::Hud& hud = *world->find_service<engine::Hud>();
  EXPECT_EQ(hud.focused(*world), nullptr);
  for (int i = 0; i < 8 && !(hud.focused(*world) && hud.focused(*world)->label == "Options"); ++i) {
    tap_pad(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  }
  ASSERT_NE(hud.focused(*world), nullptr);
  EXPECT_EQ(hud.focused(*world)->label, "Options");
  EXPECT_FALSE(active("/App_control_and_GUI/menu/panel/options/window"));
  tap_pad(SDL_CONTROLLER_BUTTON_A);
  EXPECT_TRUE(active("/App_control_and_GUI/menu/panel/options/window"));
  tap_pad(SDL_CONTROLLER_BUTTON_B);
  EXPECT_EQ(hud.focused(*world), nullptr);
}

TEST_F(VisitorKeys, F3ShowsTheFrameTimeOfTheLastSecond) {
  load_zone("town_gate");
  const std::string readout = "/App_control_and_GUI/frame_rate";
  EXPECT_FALSE(active(readout));
  tap(Key::f3);
  EXPECT_TRUE(active(readout));
  frames(60);
  const std::string& text = comp<engine::HudText>(readout).text;
  EXPECT_NE(text.find(" ms par image ("), std::string::npos) << text;
  EXPECT_NEAR(std::stof(text), 20.0f, 0.5f) << text;  // frames of 0.02 s
  tap(Key::f3);
  EXPECT_FALSE(active(readout));
}

// What a renderer drawing the view at three quarters of the window's size says of it.
class ThreeQuarterScale : public engine::Service, public engine::RenderScale {
 public:
  float render_scale() const override { return 0.75f; }
};

// The scale comes from the renderer: headless there is none to show.
TEST_F(VisitorKeys, F3ShowsTheRenderScaleWhenARendererDraws) {
  load_zone("town_gate");
  const std::string readout = "/App_control_and_GUI/frame_rate";
  tap(Key::f3);
  frames(60);
  EXPECT_EQ(comp<engine::HudText>(readout).text.find('%'), std::string::npos) << comp<engine::HudText>(readout).text;
  world->add_service<ThreeQuarterScale, engine::RenderScale>();
  frames(60);
  const std::string& text = comp<engine::HudText>(readout).text;
  EXPECT_TRUE(text.ends_with(" images/s) · 75 %")) << text;
}

struct ScreenCase {
  const char* zone;
  int width, height;
};

std::ostream& operator<<(std::ostream& o, const ScreenCase& c) {
  return o << c.zone << "_" << c.width << "x" << c.height;
}

class ZoneHud : public testing_support::WorldTest, public ::testing::WithParamInterface<ScreenCase> {};

// Every HUD rectangle, shown or not, lies on the screen and keeps to an edge or to the centre.
TEST_P(ZoneHud, EveryRectangleIsOnScreenAndNoneFloats) {
  const ScreenCase& c = GetParam();
  world->singleton<engine::Assets>().set_root(TOWN_CONTENT_DIR);
  load(testing_support::demo_zone_text(c.zone));
  world->singleton<engine::Screen>() = engine::Screen{c.width, c.height, 96.0f};
  const engine::Vec2 screen(static_cast<float>(c.width), static_cast<float>(c.height));
  int checked = 0;
  const auto check = [&](const engine::SceneObject& o, const engine::HudElement& e, engine::ScreenRect reference) {
    const engine::ScreenRect r = engine::on_screen(reference, e.anchor, screen);
    ++checked;
    EXPECT_GE(r.x, 0.0f) << o.path();
    EXPECT_GE(r.y, 0.0f) << o.path();
    EXPECT_LE(r.x + r.z, screen.x) << o.path();
    EXPECT_LE(r.y + r.w, screen.y) << o.path();
    const float margin = 0.05f * screen.x;
    const bool at_edge =
        r.x <= margin || r.x + r.z >= screen.x - margin || std::abs(r.x + r.z * 0.5f - screen.x * 0.5f) <= margin;
    EXPECT_TRUE(at_edge) << o.path() << " floats at x " << r.x;
  };
  world->for_each_object([&](engine::SceneObject& o) {
    if (auto* t = o.get_component<engine::HudText>()) check(o, *t, t->rect);
    if (auto* i = o.get_component<engine::HudImage>()) check(o, *i, i->rect);
    if (auto* b = o.get_component<engine::HudButton>()) check(o, *b, b->rect);
  });
  EXPECT_GE(checked, 6);
}

INSTANTIATE_TEST_SUITE_P(Zones, ZoneHud,
                         ::testing::Values(ScreenCase{"town_gate", 800, 600}, ScreenCase{"town_gate", 1280, 720},
                                           ScreenCase{"town_gate", 1920, 1080}, ScreenCase{"harbour", 800, 600},
                                           ScreenCase{"harbour", 1024, 768}, ScreenCase{"harbour", 1920, 1080},
                                           ScreenCase{"harbour", 2560, 1080}),
                         [](const auto& info) {
                           return std::string(info.param.zone) + "_" + std::to_string(info.param.width) + "x" +
                                  std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace town_test
