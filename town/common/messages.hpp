#pragma once
// The names components send and answer, kept in one place so that a sender and its receivers
// cannot drift apart by a letter. Handler tables, senders and scene-bound operations use these.
#include <string_view>

namespace town::msg {

// Global messages, through the global messenger.
inline constexpr std::string_view set_player_stuck_mode = "set_player_stuck_mode";
inline constexpr std::string_view TogglePlayerStuckMode = "TogglePlayerStuckMode";
inline constexpr std::string_view freeze_player = "freeze_player";
inline constexpr std::string_view show_fading_text = "show_fading_text";
inline constexpr std::string_view set_triggers_state = "set_triggers_state";
inline constexpr std::string_view set_icons_state = "set_icons_state";
inline constexpr std::string_view set_joy_on_left = "set_joy_on_left";
inline constexpr std::string_view set_ocean_mirror = "set_ocean_mirror";
inline constexpr std::string_view set_sun_flare_mode = "set_sun_flare_mode";

// Messages to one object, or to an object and its descendants.
inline constexpr std::string_view say_we_are_inside = "say_we_are_inside";
inline constexpr std::string_view say_we_are_at_night = "say_we_are_at_night";
inline constexpr std::string_view close_children = "close_children";
inline constexpr std::string_view set_walk_speed = "set_walk_speed";
inline constexpr std::string_view change_FOV = "change_FOV";
// The visitor chose another field of view: the camera's own, which the zones' effects return to.
inline constexpr std::string_view set_base_FOV = "set_base_FOV";
inline constexpr std::string_view disable_item = "disable_item";
inline constexpr std::string_view enable_item = "enable_item";
inline constexpr std::string_view allow_rain_change = "allow_rain_change";
inline constexpr std::string_view identify_asker = "identify_asker";

// What the physics service calls on the components of a trigger volume's object.
inline constexpr std::string_view on_body_entered = "on_body_entered";
inline constexpr std::string_view on_body_stays = "on_body_stays";
inline constexpr std::string_view on_body_left = "on_body_left";

// Called by animation events of an object's clips.
inline constexpr std::string_view play_sound_from_anim_event = "play_sound_from_anim_event";
inline constexpr std::string_view send_msg = "send_msg";

// Broadcast from an animation event to the particle emitters under a base object.
inline constexpr std::string_view emit_particle_once = "emit_particle_once";

// Answered by name, with no sender among the components.
inline constexpr std::string_view set_player_fly_mode = "set_player_fly_mode";
inline constexpr std::string_view set_player_pos = "set_player_pos";

// Operations that controls of the scene call by name.
inline constexpr std::string_view swap_triggers_state = "swap_triggers_state";
inline constexpr std::string_view quit_app = "quit_app";
inline constexpr std::string_view BTN_clicked = "BTN_clicked";
inline constexpr std::string_view set_joy_pressed = "set_joy_pressed";
inline constexpr std::string_view set_joy_released = "set_joy_released";
inline constexpr std::string_view set_state = "set_state";  // unified_perf_twinker
inline constexpr std::string_view disable = "disable";
inline constexpr std::string_view enable = "enable";
inline constexpr std::string_view send = "send";  // MessageSender, from confirmation buttons and tests

}  // namespace town::msg
