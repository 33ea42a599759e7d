#include "town/frame/visitor_keys.hpp"

#include "engine/hud/hud.hpp"
#include "engine/input/input.hpp"
#include "engine/render/render_scale.hpp"
#include "engine/scene/world.hpp"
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
  set_active(controls_overlay, !w.singleton<ControlsOverlayState>().seen);
  set_active(frame_rate, false);
  second_start_ = w.time.real_time;
}

void visitor_keys::on_update() {
  engine::Input* input = world().find_service<engine::Input>();
  if (!input) return;
  input->pointer_for_look = !stuck_;
  if (input->key_down(engine::Key::escape)) escape();
  overlay_keys(input->any_key(), input->key_down(engine::Key::f1));
  if (input->key_down(engine::Key::f3)) set_active(frame_rate, !active(frame_rate));
  if (input->key_down(engine::Key::g)) switch_distance_management();
  count_frame();
}

void visitor_keys::set_player_stuck_mode(bool mode) { stuck_ = mode; }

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

void visitor_keys::overlay_keys(bool any_key, bool f1) {
  if (f1) {
    set_active(controls_overlay, !active(controls_overlay));
    return;
  }
  if (!any_key || !active(controls_overlay)) return;
  set_active(controls_overlay, false);
  world().singleton<ControlsOverlayState>().seen = true;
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
