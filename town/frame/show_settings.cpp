/*
 * Draws the settings window in one pass per on_gui call. The pass copies the stored
 * VisitorSettings into v, the three group methods draw their controls and write the results into
 * that copy, and the reset button may then replace part of it. Nothing is stored until the closing
 * change() call, so until then v can be compared with the old values; that comparison decides
 * whether the main camera needs a new field of view.
 */
#include "town/frame/show_settings.hpp"

#include "engine/render/render_model.hpp"
#include "engine/scene/field_codecs.hpp"
#include "engine/scene/world.hpp"
#include "town/common/messages.hpp"
#include "town/frame/show_options.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>

namespace town {
namespace {

// In the order of engine::Language's values: window_group casts the enum to an index into this
// list and the chosen index back to the enum.
const std::vector<std::string> languages = {"Français", "English"};

// Returns the caller's own string, whose storage is reused from pass to pass; two labels sharing
// one string would overwrite each other's text.
template <class... Args>
const std::string& rebuilt(std::string& out, fmt::format_string<Args...> f, Args&&... args) {
  out.clear();
  fmt::format_to(std::back_inserter(out), f, std::forward<Args>(args)...);
  return out;
}

}  // namespace

void show_settings::describe(engine::TypeBuilder<show_settings>& t) {
  t.field("skin_to_use", &show_settings::skin_to_use)
      .field("marge_superieure", &show_settings::marge_superieure)
      .field("marges_laterales", &show_settings::marges_laterales);
}

// The camera follows here: the engine does not know which camera is the observer's eye, nor what moves its view.
void apply_field_of_view(engine::World& world, float degrees) {
  engine::Camera* camera = engine::Camera::main_camera(world);
  if (!camera) return;
  camera->field_of_view = degrees;
  world.send(camera->game_object(), msg::set_base_FOV, degrees);
}

// Lists just the settings this window edits; others, such as frame_rate_readout, pass through. A
// control added to the window needs its line here for the button to reset it.
engine::VisitorSettings with_window_defaults(engine::VisitorSettings v) {
  const engine::VisitorSettings first;
  v.mouse_sensitivity = first.mouse_sensitivity;
  v.invert_y = first.invert_y;
  v.field_of_view = first.field_of_view;
  v.master_volume = first.master_volume;
  v.mute = first.mute;
  v.full_screen = first.full_screen;
  v.language = first.language;
  return v;
}

void show_settings::on_gui() {
  engine::Gui* gui = world().find_service<engine::Gui>();
  engine::Settings* settings = world().find_service<engine::Settings>();
  if (!gui || !settings) return;
  const engine::ScreenRect panel = gui_panel(*this, warned_no_panel);
  gui->set_skin(skin_to_use.empty() ? nullptr : gui->skin(skin_to_use));
  gui->begin_area(
      {panel.x + marges_laterales * 0.5f, panel.y + marge_superieure, panel.z - 2.0f * marges_laterales, panel.w});
  engine::VisitorSettings v = settings->values();
  look_group(*gui, v);
  sound_group(*gui, v);
  window_group(*gui, v);
  if (gui->button({10.0f, 262.0f, 150.0f, 22.0f}, "Réinitialiser")) v = with_window_defaults(v);
  gui->end_area();
  gui->set_skin(nullptr);
  // Tested before change(), while the settings still hold the old value. An empty field differs
  // from any number: going from 75 to empty applies the zone's own degrees, and a first choice of
  // 70 applies 70.
  if (v.field_of_view != settings->values().field_of_view) {
    apply_field_of_view(world(), v.field_of_view.value_or(world().singleton<ZoneFieldOfView>().degrees));
  }
  settings->change(world(), v);
}

void show_settings::look_group(engine::Gui& gui, engine::VisitorSettings& v) {
  gui.box({10.0f, 10.0f, 170.0f, 110.0f}, {});
  gui.label({10.0f, 12.0f, 200.0f, 22.0f}, rebuilt(sensitivity_text, "Sensibilité de la souris : {:.1f}", v.mouse_sensitivity));
  v.mouse_sensitivity = stepped_slider(gui, {10.0f, 32.0f, 150.0f, 20.0f}, v.mouse_sensitivity,
                                       engine::min_mouse_sensitivity, engine::max_mouse_sensitivity, 0.1f);
  v.invert_y = gui.toggle({10.0f, 54.0f, 160.0f, 22.0f}, v.invert_y, "Inverser haut/bas");
  const engine::Camera* camera = engine::Camera::main_camera(world());
  // The zone's own view may lie outside the slider's range: showing it there is no choice of the visitor's.
  const float shown = std::clamp(v.field_of_view.value_or(camera ? camera->field_of_view : 60.0f),
                                 engine::min_field_of_view, engine::max_field_of_view);
  gui.label({10.0f, 76.0f, 200.0f, 22.0f}, rebuilt(field_of_view_text, "Champ de vision : {:.0f}°", shown));
  const float fov = stepped_slider(gui, {10.0f, 96.0f, 150.0f, 20.0f}, shown, engine::min_field_of_view,
                                   engine::max_field_of_view, 1.0f);
  // Compared with the clamped value: if the range ended at 90 and the zone's view were 100, shown
  // would be 90, and the field would stay empty until the slider returned something else.
  if (fov != shown) v.field_of_view = fov;
}

void show_settings::sound_group(engine::Gui& gui, engine::VisitorSettings& v) {
  gui.box({10.0f, 124.0f, 170.0f, 66.0f}, {});
  const float percent = v.master_volume * 100.0f;
  gui.label({10.0f, 126.0f, 200.0f, 22.0f}, rebuilt(volume_text, "Volume : {:.0f} %", percent));
  const float chosen = stepped_slider(gui, {10.0f, 146.0f, 150.0f, 20.0f}, percent, 0.0f, 100.0f, 5.0f);
  // Written only on a change, because multiplying by 100 and dividing again can alter the last
  // bits of the float. From 0.5, shown as 50, a result of 55 stores 0.55.
  if (chosen != percent) v.master_volume = chosen / 100.0f;
  v.mute = gui.toggle({10.0f, 166.0f, 160.0f, 22.0f}, v.mute, "Son coupé");
}

void show_settings::window_group(engine::Gui& gui, engine::VisitorSettings& v) {
  gui.box({10.0f, 194.0f, 170.0f, 62.0f}, {});
  v.full_screen = gui.toggle({10.0f, 196.0f, 160.0f, 22.0f}, v.full_screen, "Plein écran (F11)");
  gui.label({10.0f, 218.0f, 200.0f, 22.0f}, "Langue");
  const int language = gui.selection_grid({8.0f, 236.0f, 154.0f, 18.0f}, static_cast<int>(v.language), languages, 2);
  v.language = static_cast<engine::Language>(language);
}

}  // namespace town
