#pragma once
// The application control: releases the global messenger on the first frame, counts the panels
// that hold the observer still, cycles the display mode of points of interest, places the joystick.
#include "engine/scene/component.hpp"
#include "engine/scene/fwd.hpp"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace town {

enum triggers_modes { discrete = 0, all = 1, off = 2 };
constexpr std::array<std::string_view, 3> enum_names(triggers_modes) { return {"discrete", "all", "off"}; }

class App_control : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<App_control>& t);

  std::vector<engine::ObjectRef> GOS_for_left_joy;
  std::vector<engine::ObjectRef> GOS_for_right_joy;

  void on_update() override;
  void swap_triggers_state();
  void freeze_player(bool s);
  void TogglePlayerStuckMode();
  void set_joy_on_left(bool p);
  void quit_app();

  int triggers_mode = discrete;
  int freeze_count = 0;
  bool global_messenger_started = false;
  std::array<std::string, 3> triggers_modes_str = {"Montrer les déclencheurs visés", "Montrer tous les déclencheurs",
                                                   "Cacher tous les déclencheurs"};
};

}  // namespace town
