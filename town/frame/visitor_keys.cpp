#include "town/frame/visitor_keys.hpp"

#include "engine/hud/hud.hpp"
#include "engine/input/input.hpp"
#include "engine/render/render_scale.hpp"
#include "engine/scene/world.hpp"
#include "engine/settings/settings.hpp"
#include "engine/settings/texts.hpp"
#include "engine/window/window.hpp"
#include "town/common/global_settings_script.hpp"
#include "town/common/messages.hpp"
#include "town/frame/btn.hpp"
#include "town/paths/camera_path.hpp"

#include <fmt/format.h>

#include <iterator>

namespace town {
namespace {

void set_active(const engine::ObjectRef& r, bool on) {
  if (engine::SceneObject* o = r.get()) o->set_active(on);
}

bool active(const engine::ObjectRef& r) {
  const engine::SceneObject* o = r.get();
  return o && o->active_self();
}

// The HUD speaks French: the keys whose names are words get theirs; letters and digits stay as printed.
std::string_view french_key_name(std::string_view name) {
  static constexpr std::pair<std::string_view, std::string_view> words[] = {
      {"Space", "Espace"},          {"Return", "Entrée"},          {"Escape", "Échap"},
      {"Tab", "Tab"},               {"Backspace", "Retour arrière"}, {"Left Shift", "Maj gauche"},
      {"Right Shift", "Maj droite"}, {"Left Ctrl", "Ctrl gauche"},  {"Right Ctrl", "Ctrl droite"},
      {"Left Alt", "Alt"},          {"Right Alt", "Alt Gr"},       {"Up", "flèche haut"},
      {"Down", "flèche bas"},       {"Left", "flèche gauche"},     {"Right", "flèche droite"},
      {"Keypad +", "pavé +"},       {"Keypad -", "pavé -"},        {"Keypad Enter", "pavé Entrée"}};
  for (const auto& [sdl, french] : words) {
    if (name == sdl) return french;
  }
  return name;
}

}  // namespace

void visitor_keys::describe(engine::TypeBuilder<visitor_keys>& t) {
  t.field("menu", &visitor_keys::menu)
      .field("controls_overlay", &visitor_keys::controls_overlay)
      .field("frame_rate", &visitor_keys::frame_rate)
      .handler<&visitor_keys::set_player_stuck_mode>(msg::set_player_stuck_mode);
}

void visitor_keys::on_start() {
  engine::World& w = world();
  engine::set_window_title(w, fmt::format("town - {}", w.scene_name()));
  const engine::SceneObject* overlay = controls_overlay.get();
  if (const auto* text = overlay ? overlay->get_component<engine::HudText>() : nullptr) overlay_text_ = text->text;
  show_bound_keys();
  set_active(controls_overlay, !w.singleton<ControlsOverlayState>().seen);
  // The readout stays as the visitor left it, across zones and runs.
  const engine::Settings* settings = w.find_service<engine::Settings>();
  set_active(frame_rate, settings && settings->values().frame_rate_readout);
  second_start_ = w.time.real_time;
}

void visitor_keys::on_update() {
  engine::Input* input = world().find_service<engine::Input>();
  if (!input) return;
  input->pointer_for_look = !stuck_;
  if (input->action_down(engine::KeyAction::menu) || input->pad_button_down(engine::PadButton::start)) escape();
  overlay_keys(input->any_key(), input->action_down(engine::KeyAction::help));
  if (active(controls_overlay) && world().singleton<engine::Texts>().language() != overlay_language_) {
    show_bound_keys();
  }
  if (input->action_down(engine::KeyAction::frame_rate)) switch_setting(&engine::VisitorSettings::frame_rate_readout);
  if (input->key_down(engine::Key::f11)) switch_setting(&engine::VisitorSettings::full_screen);
  if (input->action_down(engine::KeyAction::distance_groups)) switch_distance_management();
  count_frame();
}

void visitor_keys::set_player_stuck_mode(bool mode) { stuck_ = mode; }

void visitor_keys::switch_setting(bool engine::VisitorSettings::*setting) {
  engine::World& w = world();
  engine::Settings* settings = w.find_service<engine::Settings>();
  if (!settings) {
    if (setting == &engine::VisitorSettings::frame_rate_readout) set_active(frame_rate, !active(frame_rate));
    return;
  }
  engine::VisitorSettings v = settings->values();
  v.*setting = !(v.*setting);
  settings->change(w, v);
  set_active(frame_rate, v.frame_rate_readout);
}

// A flight covers the walk: Escape first brings the walk back, and only then opens the menu.
void visitor_keys::escape() {
  engine::World& w = world();
  if (auto* flight = static_cast<camera_path*>(w.singleton<CameraFlights>().flying.get())) {
    flight->end_flight();
    return;
  }
  const engine::SceneObject* m = menu.get();
  if (btn* b = m ? m->get_component<btn>() : nullptr) b->BTN_clicked();
}

// The groups follow at their next test: switched off, every managed group shows; on again, the far
// ones hide.
void visitor_keys::switch_distance_management() {
  engine::World& w = world();
  engine::SceneObject* control = w.find("App_control_and_GUI");
  auto* settings = control ? control->get_component<global_settings_script>() : nullptr;
  if (!settings) return;
  settings->gestion_distance = !settings->gestion_distance;
  w.log.linef("gestion_distance: {}", settings->gestion_distance ? "on" : "off");
}

void visitor_keys::overlay_keys(bool any_key, bool help) {
  if (help) {
    if (!active(controls_overlay)) show_bound_keys();
    set_active(controls_overlay, !active(controls_overlay));
    return;
  }
  if (!any_key || !active(controls_overlay)) return;
  set_active(controls_overlay, false);
  world().singleton<ControlsOverlayState>().seen = true;
}

// Written again each time the overlay opens: the keyboard's layout may have changed in between.
void visitor_keys::show_bound_keys() {
  const engine::SceneObject* o = controls_overlay.get();
  auto* text = o ? o->get_component<engine::HudText>() : nullptr;
  const engine::Input* input = world().find_service<engine::Input>();
  if (!text || !input) return;
  // Translated before the keys go in: the table knows the scene's text, with the actions' names in braces.
  const engine::Texts& texts = world().singleton<engine::Texts>();
  texts.shown(overlay_text_, shown_overlay_);
  overlay_language_ = texts.language();
  const bool french = overlay_language_ == engine::Language::french;
  text->text = input->with_key_labels(shown_overlay_, french ? french_key_name : nullptr);
}

// Once a second of real time, the mean frame time of that second and, with a picture, the share of the window's
// size the 3D view is drawn at.
void visitor_keys::count_frame() {
  const float now = world().time.real_time;
  ++frames_;
  const float elapsed = now - second_start_;
  if (elapsed < 1.0f) return;
  const engine::SceneObject* o = frame_rate.get();
  if (auto* text = o ? o->get_component<engine::HudText>() : nullptr; text && o->active_self()) {
    text->text.clear();
    fmt::format_to(std::back_inserter(text->text), "{:.1f} ms par image ({:.0f} images/s)",
                   1000.0f * elapsed / static_cast<float>(frames_), static_cast<float>(frames_) / elapsed);
    if (const auto* scale = world().find_service<engine::RenderScale>()) {
      fmt::format_to(std::back_inserter(text->text), " · {:.0f} %", 100.0f * scale->render_scale());
    }
  }
  frames_ = 0;
  second_start_ = now;
}

}  // namespace town
