#pragma once
// The input service: what the user did this frame, fed by the window's events or by a script.
#include "engine/core/math.hpp"
#include "engine/input/keys.hpp"
#include "engine/scene/service.hpp"

#include <array>
#include <bitset>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class TouchPhase { began, moved, stationary, ended, canceled };

struct Touch {
  int finger_id = 0;
  TouchPhase phase = TouchPhase::began;
  Vec2 position{0.0f};        // screen pixels, origin at the bottom left
  Vec2 delta_position{0.0f};  // motion since the last frame
};

inline constexpr int mouse_button_count = 3;
// Look units per pixel of a desktop mouse: with a look gain of 10 degrees per unit, 0.15 degrees per pixel.
inline constexpr float desktop_mouse_sensitivity = 0.015f;

class Input : public Service {
 public:
  // Keys held, pressed this frame, released this frame (held also by name). Edges are queued between
  // frames, so that a key pressed and released within one frame is both down and up, and counts as held.
  bool key(Key k) const { return held_[index(k)] || down_[index(k)]; }
  bool key_down(Key k) const { return down_[index(k)]; }
  bool key_up(Key k) const { return up_[index(k)]; }
  bool key(std::string_view name) const;
  // True while at least one key or mouse button is held.
  bool any_key() const;

  // "Horizontal", "Vertical" from keys; "Mouse X", "Mouse Y", "Mouse ScrollWheel" per-frame motion; 0 otherwise.
  float axis(std::string_view name) const;
  // "Jump" is the space key.
  bool button(std::string_view name) const;

  bool mouse_button(int b) const { return valid_button(b) && (mouse_[b].held || mouse_[b].down); }
  bool mouse_button_down(int b) const { return valid_button(b) && mouse_[b].down; }
  bool mouse_button_up(int b) const { return valid_button(b) && mouse_[b].up; }
  Vec2 mouse_position() const { return mouse_position_; }

  const std::vector<Touch>& touches() const { return touches_; }
  bool touch_supported() const { return touch_supported_; }
  void set_touch_supported(bool on) { touch_supported_ = on; }
  // Mouse axes are the fed motion scaled by this factor. Scripts and tests feed look units of a tenth;
  // the window sets `desktop_mouse_sensitivity` for a real mouse.
  float mouse_sensitivity = 0.1f;
  // The visitor's choice: moving the mouse forward looks down.
  bool invert_mouse_y = false;
  // Asked by the application: the pointer is held by the window for looking (hidden, unbounded motion).
  // The window grants it only while it has the focus.
  bool pointer_for_look = false;
  // Set by the window each frame: the pointer is held now, so its position points at nothing.
  bool pointer_captured = false;

  // Feeding, by the window or a script, between frames.
  void feed_key(Key k, bool down);
  void feed_mouse_button(int b, bool down);
  void feed_mouse_motion(Vec2 delta) { pending_mouse_delta_ += delta; }
  void feed_mouse_position(Vec2 p) { pending_mouse_position_ = p; }
  void feed_scroll(float amount) { pending_scroll_ += amount; }
  void feed_touch(int finger_id, TouchPhase phase, Vec2 position);
  // A HUD control pressed by its object path, as a script names it.
  void feed_press(std::string path) { pending_presses_.push_back(std::move(path)); }
  const std::vector<std::string>& presses() const { return presses_; }

  // The frame's input becomes current; a script first applies the events that are due.
  void begin_frame(World& world) override;

 private:
  static int index(Key k) { return static_cast<int>(k); }
  static bool valid_button(int b) { return b >= 0 && b < mouse_button_count; }
  void roll_touches();

  struct ButtonState {
    bool held = false, down = false, up = false;
  };

  std::bitset<key_count> held_, down_, up_, pending_held_, pending_down_, pending_up_;
  std::array<ButtonState, mouse_button_count> mouse_{}, pending_mouse_{};
  Vec2 mouse_position_{0.0f}, pending_mouse_position_{0.0f};
  Vec2 mouse_delta_{0.0f}, pending_mouse_delta_{0.0f};
  float scroll_ = 0.0f, pending_scroll_ = 0.0f;
  std::vector<Touch> touches_, pending_touches_;
  std::vector<std::string> presses_, pending_presses_;
  bool touch_supported_ = false;

 protected:
  virtual void apply_due_events(World&) {}
};

}  // namespace engine
