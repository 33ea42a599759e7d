#pragma once
// The desktop visitor's own keys and what the window shows around the walk: the pointer held for
// looking while the observer walks, the menu key (Escape) or the gamepad's Start for the menu or out of a
// flythrough, the controls overlay (shown on the first start, gone at the first key press, back on the help
// key, its "{walk_forward}"s replaced by the keys bound), the frame-rate readout and full screen (both kept in
// the visitor's settings), distance visibility, and the window's title. The keys are the input's bindings
// (engine/input/bindings.hpp).
#include "engine/scene/component.hpp"
#include "engine/scene/fwd.hpp"

#include "engine/settings/settings.hpp"

#include <cstdint>
#include <string>

namespace town {

// Lives as long as the world runs: the overlay greets the first zone only.
struct ControlsOverlayState {
  bool seen = false;
};

class visitor_keys : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<visitor_keys>& t);

  engine::ObjectRef menu;              // carries the `btn` that opens the menu panel
  engine::ObjectRef controls_overlay;  // the list of controls
  engine::ObjectRef frame_rate;        // carries the HudText of the readout

  void on_start() override;
  void on_update() override;
  void set_player_stuck_mode(bool mode);

 private:
  void escape();
  void overlay_keys(bool any_key, bool help);
  void show_bound_keys();
  void switch_distance_management();
  void switch_setting(bool engine::VisitorSettings::*setting);
  void count_frame();

  std::string overlay_text_;  // as the scene wrote it, with the actions' names in braces
  std::string shown_overlay_;
  engine::Language overlay_language_ = engine::Language::french;
  bool stuck_ = false;
  int frames_ = 0;
  float second_start_ = 0.0f;
};

}  // namespace town
