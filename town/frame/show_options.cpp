/*
 * Draws the options window and carries the visitor's choices between it, the live scene and the
 * stored settings. In a pass, on_gui takes a snapshot, lets the groups write to RenderSettings,
 * broadcast messages or switch shadows, and stores what differs afterwards. In the other
 * direction, restore_visitor_choices applies stored values to the world and hands them to the
 * windows through restore_choices, so their buttons match. Shadows need the lights' initial modes
 * captured before the first change; both on_start and restore_choices see to that.
 */
#include "town/frame/show_options.hpp"

#include "engine/core/screen.hpp"
#include "engine/hud/hud.hpp"
#include "engine/input/input.hpp"
#include "engine/scene/field_codecs.hpp"
#include "engine/scene/world.hpp"
#include "town/common/GlobalMessenger.hpp"
#include "town/common/messages.hpp"
#include "town/frame/show_settings.hpp"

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
  // Rounding turns -0.4 into -0, and adding 0 makes that a plain 0; 2.5 gives 2 and 3.5 gives 4.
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

void show_options::on_start() { capture_initial_shadows(); }

// Once: a remembered "off" may have switched the lights' shadows off before the window first started.
void show_options::capture_initial_shadows() {
  if (initial_shadows_captured) return;
  initial_shadows_captured = true;
  InitialLightsShadowMode.clear();
  for (const auto& l : LightsWithShadows) {
    // A missing light still takes a place, so that index i means the same light in both lists.
    InitialLightsShadowMode.push_back(l ? l->shadows : engine::ShadowMode::none);
  }
}

void show_options::restore_choices(const engine::VisitorSettings& v) {
  // An unset choice leaves the window's own value. Reflections and glare change only the buttons
  // here; restore_visitor_choices sends the messages that switch them.
  if (v.reflections) mode_reflets = *v.reflections ? 1 : 0;
  if (v.sun_glare) mode_sun_flare = *v.sun_glare ? 1 : 0;
  if (!v.shadows) return;
  capture_initial_shadows();
  ShadowsEnabled = *v.shadows;
  apply_shadows();
}

// The warned flag belongs to the caller, so a missing panel is logged once per window and not at
// every pass.
engine::ScreenRect gui_panel(engine::Component& window, bool& warned) {
  engine::World& w = window.world();
  const engine::Screen& screen = w.singleton<engine::Screen>();
  const engine::Vec2 size(static_cast<float>(screen.width), static_cast<float>(screen.height));
  if (const auto* image = window.game_object().get_component<engine::HudImage>()) {
    return engine::on_screen(image->rect, image->anchor, size);
  }
  if (!warned) {
    warned = true;
    w.log.linef("{} on \"{}\": no HudImage panel to draw over; drawing at the top left", window.type().name,
                window.game_object().path());
  }
  return {0.0f, 0.0f, 200.0f, 320.0f};
}

void restore_visitor_choices(engine::World& world) {
  const engine::Settings* s = world.find_service<engine::Settings>();
  if (!s) return;
  const engine::VisitorSettings& v = s->values();
  engine::RenderSettings& r = world.singleton<engine::RenderSettings>();
  if (v.fog) r.fog = *v.fog;
  if (v.fog_start) r.fog_start_distance = *v.fog_start;
  if (v.fog_end) r.fog_end_distance = *v.fog_end;
  // Tested only when the visitor set a distance, since one stored value may clash with the zone's
  // other one: a stored end of 200 with a zone start of 300 pulls the start to 200. Zone values
  // alone are left as they are.
  if ((v.fog_start || v.fog_end) && !(r.fog_end_distance > r.fog_start_distance)) {
    r.fog_start_distance = r.fog_end_distance;
  }
  if (v.anti_aliasing) r.anti_aliasing = *v.anti_aliasing ? 4 : 0;
  if (v.reflections) GlobalMessenger::BroadcastMsg(world, msg::set_ocean_mirror, *v.reflections);
  if (v.sun_glare) GlobalMessenger::BroadcastMsg(world, msg::set_sun_flare_mode, *v.sun_glare);
  world.for_each_object([&v](const engine::SceneObject& o) {
    if (auto* window = o.get_component<show_options>()) window->restore_choices(v);
  });
  // The camera's angle is recorded as the zone's before a stored one is applied; in the other
  // order the record could hold the visitor's angle.
  if (const engine::Camera* camera = engine::Camera::main_camera(world)) {
    world.singleton<ZoneFieldOfView>().degrees = camera->field_of_view;
  }
  if (v.field_of_view) apply_field_of_view(world, *v.field_of_view);
}

// Lays out a minus button, a slider and a plus button in r, whose z is the width: 120 leaves 120 -
// 36 = 84 for the slider. The value is clamped first, and the buttons act on the slider's result.
// With lo at 0 and a step of 1, minus takes 0.4 to 0.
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
  const engine::ScreenRect panel = gui_panel(*this, warned_no_panel);
  gui->set_skin(skin_to_use.empty() ? nullptr : gui->skin(skin_to_use));
  gui->begin_area(
      {panel.x + marges_laterales * 0.5f, panel.y + marge_superieure, panel.z - 2.0f * marges_laterales, panel.w});
  engine::RenderSettings& settings = world().singleton<engine::RenderSettings>();
  // Taken before the controls run, because the groups write straight into the settings and the
  // members; the comparison at the end finds the changes. The joystick side is not part of Choices
  // and so is not stored.
  const Choices before = choices(settings);
  fog_group(*gui, settings);
  const engine::Input* input = world().find_service<engine::Input>();
  if (input && input->touch_supported()) joystick_group(*gui);
  rendering_group(*gui, settings);
  gui->end_area();
  gui->set_skin(nullptr);
  if (const Choices now = choices(settings); !(now == before)) remember_choices(before, now);
}

show_options::Choices show_options::choices(const engine::RenderSettings& s) const {
  return {s.fog, s.fog_start_distance, s.fog_end_distance, s.anti_aliasing != 0, ShadowsEnabled, mode_reflets == 1,
          mode_sun_flare == 1};
}

// Only what the visitor switched becomes theirs: the rest stays the zone's.
void show_options::remember_choices(const Choices& before, const Choices& now) {
  engine::Settings* s = world().find_service<engine::Settings>();
  if (!s) return;
  // Starts from the stored values, so choices made earlier survive a change to another one.
  engine::VisitorSettings v = s->values();
  if (now.fog != before.fog) v.fog = now.fog;
  if (now.fog_start != before.fog_start) v.fog_start = now.fog_start;
  if (now.fog_end != before.fog_end) v.fog_end = now.fog_end;
  if (now.anti_aliasing != before.anti_aliasing) v.anti_aliasing = now.anti_aliasing;
  if (now.shadows != before.shadows) v.shadows = now.shadows;
  if (now.reflections != before.reflections) v.reflections = now.reflections;
  if (now.sun_glare != before.sun_glare) v.sun_glare = now.sun_glare;
  s->change(world(), v);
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
    // The start gives way: with 300 to 350, sliding the end to 250 also moves the start to 250,
    // and both are then stored. Raising the start past the end stops it at the end.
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
  // The message goes out on a change, not at every pass; its flag is true for the left side, index
  // 0.
  if (side != joy_on_left) {
    joy_on_left = side;
    GlobalMessenger::BroadcastMsg(world(), msg::set_joy_on_left, side == 0);
  }
  gui.end_area();
}

void show_options::rendering_group(engine::Gui& gui, engine::RenderSettings& settings) {
  // The three boxes stack without overlap, from 20 to 80, 80 to 130 and 130 to 300; without touch
  // input the middle band stays empty.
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
  // The setting is a number but the grid knows two states, so any non-zero value selects On.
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
    // With shadows on, a light beyond the captured list keeps its current mode, and one that was
    // captured with none still casts none.
    const engine::ShadowMode initial = i < InitialLightsShadowMode.size() ? InitialLightsShadowMode[i] : l->shadows;
    l->shadows = ShadowsEnabled ? initial : engine::ShadowMode::none;
  }
}

}  // namespace town
