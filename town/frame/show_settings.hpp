#pragma once
// The visitor's own settings window ("Réglages"): the mouse's sensitivity and vertical direction, the
// field of view, the sound's volume and switch, full screen, the language, and a button that puts them
// all back as they were at first. Drawn like the options window, over the HUD panel of its own object, in
// the same skin; every change goes to the settings service at once, which the look, the sound, the window
// and the drawn texts follow.
#include "engine/gui/gui.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/fwd.hpp"
#include "engine/settings/settings.hpp"

#include <string>

namespace town {

// The field of view the zone's own camera had before the visitor's choice replaced it: what a reset restores.
struct ZoneFieldOfView {
  float degrees = 60.0f;
};

class show_settings : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<show_settings>& t);

  std::string skin_to_use;  // a GUI skin asset
  float marge_superieure = 0.0f;
  float marges_laterales = 0.0f;

  void on_gui() override;

 private:
  void look_group(engine::Gui& gui, engine::VisitorSettings& v);
  void sound_group(engine::Gui& gui, engine::VisitorSettings& v);
  void window_group(engine::Gui& gui, engine::VisitorSettings& v);

  // Kept between passes: the labels are rebuilt in place.
  std::string sensitivity_text, field_of_view_text, volume_text;
  bool warned_no_panel = false;
};

// The main camera's field of view, and the view its effects return to.
void apply_field_of_view(engine::World& world, float degrees);

// The visitor's settings window's own values back to their first state; the rest is kept.
engine::VisitorSettings with_window_defaults(engine::VisitorSettings v);

}  // namespace town
