/*
 * Turns requests from the HUD and the scene into broadcasts and holds the state behind them. The
 * first update restores the visitor's choices and then starts the global messenger; later updates
 * return at once. The display mode and the freeze count live here, and the broadcasts carry the
 * resulting flags and text.
 */
#include "town/frame/App_control.hpp"

#include "engine/scene/field_codecs.hpp"
#include "engine/scene/world.hpp"
#include "town/common/GlobalMessenger.hpp"
#include "town/common/messages.hpp"
#include "town/frame/show_options.hpp"

namespace town {

void App_control::describe(engine::TypeBuilder<App_control>& t) {
  t.field("GOS_for_left_joy", &App_control::GOS_for_left_joy)
      .field("GOS_for_right_joy", &App_control::GOS_for_right_joy)
      .field("triggers_mode", &App_control::triggers_mode)
      .field("freeze_count", &App_control::freeze_count)
      .handler<&App_control::swap_triggers_state>(msg::swap_triggers_state)
      .handler<&App_control::freeze_player>(msg::freeze_player)
      .handler<&App_control::TogglePlayerStuckMode>(msg::TogglePlayerStuckMode)
      .handler<&App_control::set_joy_on_left>(msg::set_joy_on_left)
      .handler<&App_control::quit_app>(msg::quit_app);
}

void App_control::on_update() {
  if (global_messenger_started) return;
  // Every component of the zone has started and set its own values; the visitor's messages go out with the rest.
  restore_visitor_choices(world());
  GlobalMessenger::AllowGlobalMessengerToStart(world());
  global_messenger_started = true;
}

void App_control::swap_triggers_state() {
  // The mode comes from the scene and indexes the texts: anything but the three modes starts over.
  if (triggers_mode < discrete || triggers_mode > off) {
    world().log.linef("App_control on \"{}\": triggers_mode {} is not 0, 1 or 2; taken as 0", game_object().path(),
                      triggers_mode);
    triggers_mode = discrete;
  }
  // Steps 0, 1, 2 and back to 0. A rejected 7 was set to 0 above, so this step takes it to 1 and
  // the flags go out as true.
  triggers_mode = (triggers_mode + 1) % 3;
  const bool shown = triggers_mode == all;
  engine::World& w = world();
  GlobalMessenger::BroadcastMsg(w, msg::set_triggers_state, shown);
  GlobalMessenger::BroadcastMsg(w, msg::set_icons_state, shown);
  GlobalMessenger::BroadcastMsg(w, msg::show_fading_text, triggers_modes_str[static_cast<std::size_t>(triggers_mode)]);
}

void App_control::freeze_player(bool s) {
  // Holds add up: two open panels give 2, closing one leaves 1 and still broadcasts true, and
  // closing the other gives 0 and false. Each true therefore needs one matching false.
  freeze_count += s ? 1 : -1;
  GlobalMessenger::BroadcastMsg(world(), msg::set_player_stuck_mode, freeze_count != 0);
}

// Adds a hold when there is none, otherwise takes one away.
void App_control::TogglePlayerStuckMode() { freeze_player(freeze_count == 0); }

void App_control::set_joy_on_left(bool p) {
  const auto set_all = [](const std::vector<engine::ObjectRef>& list, bool on) {
    for (const engine::ObjectRef& r : list) {
      if (engine::SceneObject* o = r.get()) o->set_active(on);
    }
  };
  // The side being left is switched off before the other is switched on, so an object listed on
  // both sides ends up active.
  set_all(p ? GOS_for_right_joy : GOS_for_left_joy, false);
  set_all(p ? GOS_for_left_joy : GOS_for_right_joy, true);
}

void App_control::quit_app() { world().request_quit(); }

}  // namespace town
