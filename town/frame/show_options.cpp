#include "town/frame/show_options.hpp"

#include "engine/core/screen.hpp"
#include "engine/hud/hud.hpp"
#include "engine/input/input.hpp"
#include "engine/scene/field_codecs.hpp"
#include "engine/scene/world.hpp"
#include "town/common/GlobalMessenger.hpp"
#include "town/common/messages.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace town {
namespace {

const std::vector<std::string> off_on = {"Off", "On"};
const std::vector<std::string> joystick_sides = {"Gauche", "Droite"};

// Halves to even, written without a fraction or a sign on zero.
void append_distance(std::string& out, float v) {
  fmt::format_to(std::back_inserter(out), "{:.0f}", std::nearbyint(v) + 0.0f);
}

}  // namespace

void show_options::describe(engine::TypeBuilder<show_options>& t) {
  t.field("skin_to_use", &show_options::skin_to_use)
      .field("marge_superieure", &show_options::marge_superieure)
      .field("marges_laterales", &show_options::marges_laterales)
      .field("mode_reflets", &show_options::mode_reflets)
      .field("mode_sun_flare", &show_options::mode_sun_flare)
      .field("joy_on_left", &show_options::joy_on_left)
      .field("LightsWithShadows", &show_options::LightsWithShadows)
      .field("ShadowsEnabled", &show_options::ShadowsEnabled);
}

void show_options::on_start() {
  InitialLightsShadowMode.clear();
  for (const auto& l : LightsWithShadows) {
    InitialLightsShadowMode.push_back(l ? l->shadows : engine::ShadowMode::none);
  }
}

float stepped_slider(engine::Gui& gui, engine::GuiRect r, float v, float lo, float hi, float s) {
  float a = gui.horizontal_slider({r.x + 18.0f, r.y, r.z - 36.0f, r.w}, std::clamp(v, lo, hi), lo, hi);
  // A step never takes the value past its bounds.
  if (gui.button({r.x, r.y, 18.0f, 12.0f}, "-")) a = a >= s ? std::max(a - s, lo) : lo;
  if (gui.button({r.x + r.z - 18.0f, r.y, 18.0f, 12.0f}, "+")) a = a < hi ? std::min(a + s, hi) : hi;
  return a;
}

void show_options::on_gui() {
  engine::Gui* gui = world().find_service<engine::Gui>();
  if (!gui) return;
  const engine::Screen& screen = world().singleton<engine::Screen>();
  const engine::Vec2 size(static_cast<float>(screen.width), static_cast<float>(screen.height));
  engine::ScreenRect panel{0.0f, 0.0f, 200.0f, 320.0f};
  if (const auto* image = game_object().get_component<engine::HudImage>()) {
    panel = engine::on_screen(image->rect, image->anchor, size);
  } else if (!warned_no_panel) {
    warned_no_panel = true;
    world().log.linef("show_options on \"{}\": no HudImage panel to draw over; drawing at the top left",
                      game_object().path());
  }
  gui->set_skin(skin_to_use.empty() ? nullptr : gui->skin(skin_to_use));
  gui->begin_area(
      {panel.x + marges_laterales * 0.5f, panel.y + marge_superieure, panel.z - 2.0f * marges_laterales, panel.w});
  engine::RenderSettings& settings = world().singleton<engine::RenderSettings>();
  fog_group(*gui, settings);
  const engine::Input* input = world().find_service<engine::Input>();
  if (input && input->touch_supported()) joystick_group(*gui);
  rendering_group(*gui, settings);
  gui->end_area();
  gui->set_skin(nullptr);
}

void show_options::fog_group(engine::Gui& gui, engine::RenderSettings& settings) {
  const engine::GuiRect r{10.0f, 20.0f, 170.0f, 60.0f};
  gui.box(r, {});
  gui.begin_area(r);
  fog_text = " Brouillard: ";
  if (settings.fog) {
    append_distance(fog_text, settings.fog_start_distance);
    fog_text += '-';
    append_distance(fog_text, settings.fog_end_distance);
    fog_text += 'm';
  } else {
    fog_text += "Inactif";
  }
  settings.fog = gui.toggle({10.0f, 0.0f, 140.0f, 22.0f}, settings.fog, fog_text);
  if (settings.fog) {
    settings.fog_start_distance =
        stepped_slider(gui, {10.0f, 25.0f, 120.0f, 20.0f}, settings.fog_start_distance, 0.0f, 1000.0f, 1.0f);
    settings.fog_end_distance =
        stepped_slider(gui, {10.0f, 40.0f, 120.0f, 20.0f}, settings.fog_end_distance, 0.0f, 1000.0f, 1.0f);
    if (!(settings.fog_end_distance > settings.fog_start_distance))
      settings.fog_start_distance = settings.fog_end_distance;
  }
  gui.end_area();
}

void show_options::joystick_group(engine::Gui& gui) {
  const engine::GuiRect r{10.0f, 80.0f, 170.0f, 50.0f};
  gui.box(r, {});
  gui.begin_area(r);
  gui.label({10.0f, 5.0f, 200.0f, 22.0f}, "Position du joystick : ");
  const int side = gui.selection_grid({10.0f, 25.0f, 134.0f, 20.0f}, joy_on_left, joystick_sides, 2);
  if (side != joy_on_left) {
    joy_on_left = side;
    GlobalMessenger::BroadcastMsg(world(), msg::set_joy_on_left, side == 0);
  }
  gui.end_area();
}

void show_options::rendering_group(engine::Gui& gui, engine::RenderSettings& settings) {
  const engine::GuiRect r{10.0f, 130.0f, 170.0f, 170.0f};
  gui.box(r, {});
  gui.begin_area(r);
  gui.label({10.0f, 5.0f, 200.0f, 22.0f}, " Reflets de l'eau");
  if (const int m = gui.selection_grid({8.0f, 23.0f, 134.0f, 18.0f}, mode_reflets, off_on, 2); m != mode_reflets) {
    mode_reflets = m;
    GlobalMessenger::BroadcastMsg(world(), msg::set_ocean_mirror, m == 1);
  }
  gui.label({10.0f, 47.0f, 200.0f, 22.0f}, "Eblouissement du soleil");
  if (const int m = gui.selection_grid({8.0f, 65.0f, 134.0f, 18.0f}, mode_sun_flare, off_on, 2); m != mode_sun_flare) {
    mode_sun_flare = m;
    GlobalMessenger::BroadcastMsg(world(), msg::set_sun_flare_mode, m == 1);
  }
  gui.label({10.0f, 89.0f, 200.0f, 42.0f}, "Anti-aliasing");
  const int aa = gui.selection_grid({8.0f, 107.0f, 134.0f, 18.0f}, settings.anti_aliasing != 0 ? 1 : 0, off_on, 2);
  settings.anti_aliasing = aa == 1 ? 4 : 0;
  gui.label({10.0f, 131.0f, 200.0f, 42.0f}, "Ombres");
  if (const int m = gui.selection_grid({8.0f, 149.0f, 134.0f, 18.0f}, ShadowsEnabled ? 1 : 0, off_on, 2);
      (m == 1) != ShadowsEnabled) {
    ShadowsEnabled = m == 1;
    apply_shadows();
  }
  gui.end_area();
}

// Each light gets back its own shadow mode, not a common one.
void show_options::apply_shadows() {
  for (std::size_t i = 0; i < LightsWithShadows.size(); ++i) {
    engine::Light* l = LightsWithShadows[i].get();
    if (!l) continue;
    const engine::ShadowMode initial = i < InitialLightsShadowMode.size() ? InitialLightsShadowMode[i] : l->shadows;
    l->shadows = ShadowsEnabled ? initial : engine::ShadowMode::none;
  }
}

}  // namespace town
