#pragma once
// The desktop visitor's own keys and what the window shows around the walk: the pointer held for
// looking while the observer walks, Escape for the menu or out of a flythrough, the controls overlay
// (shown on the first start, gone at the first key press, back on F1), the frame-rate readout on F3 and
// full screen on F11 (both kept in the visitor's settings), distance visibility switched on G, and the
// window's title.
#include "engine/scene/component.hpp"
#include "engine/scene/fwd.hpp"

#include "engine/settings/settings.hpp"

#include <cstdint>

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
  void overlay_keys(bool any_key, bool f1);
  void switch_distance_management();
  void switch_setting(bool engine::VisitorSettings::*setting);
  void count_frame();

  bool stuck_ = false;
  int frames_ = 0;
  float second_start_ = 0.0f;
};

}  // namespace town
