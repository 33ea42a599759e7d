#pragma once
// The input service: what the user did this frame, fed by the window's events or by a script.
#include "engine/core/math.hpp"
#include "engine/input/bindings.hpp"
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

// A game controller's buttons and axes, in the order SDL's game-controller API numbers them.
enum class PadButton : int {
  a,
  b,
  x,
  y,
  back,
  guide,
  start,
  left_stick,
  right_stick,
  left_shoulder,
  right_shoulder,
  dpad_up,
  dpad_down,
  dpad_left,
  dpad_right,
  count
};
inline constexpr int pad_button_count = static_cast<int>(PadButton::count);
enum class PadAxis : int { left_x, left_y, right_x, right_y, left_trigger, right_trigger, count };
inline constexpr int pad_axis_count = static_cast<int>(PadAxis::count);

struct GamepadTuning {
  // Look units per second with the right stick pushed to its end: with a look gain of 10 degrees per unit,
  // a quarter turn in 0.75 s.
  float look_sensitivity = 12.0f;
  // The share of a stick's travel around its middle that counts as at rest: worn sticks never quite centre.
  float dead_zone = 0.2f;
};

// Look units per pixel of a desktop mouse: with a look gain of 10 degrees per unit, 0.15 degrees per pixel.
inline constexpr float desktop_mouse_sensitivity = 0.015f;

class Input : public Service {
 public:
  Input();
  // Keys held, pressed this frame, released this frame (held also by name), by the letter they carry. Edges are
  // queued between frames, so that a key pressed and released within one frame is both down and up, and counts
  // as held.
  bool key(Key k) const { return letters_.held(index(k)); }
  bool key_down(Key k) const { return letters_.down[index(k)]; }
  bool key_up(Key k) const { return letters_.up[index(k)]; }
  bool key(std::string_view name) const;
  // True while at least one key, mouse button or gamepad button is held.
  bool any_key() const;

  // The keyboard's actions through `bindings`, each by its key's place or letter (bindings.hpp).
  bool action(KeyAction a) const;
  bool action_down(KeyAction a) const;
  // The action's key as the visitor's keyboard prints it: the place of W shows "Z" on a French layout.
  std::string_view key_label(KeyAction a) const;
  // The text with each "{walk_forward}" replaced by its action's key label, passed through `name` (the HUD's
  // language for "Space"); braces around anything else stay as they are.
  using KeyNamer = std::string_view (*)(std::string_view label);
  std::string with_key_labels(std::string_view text, KeyNamer name = nullptr) const;
  Bindings bindings;

  // "Horizontal", "Vertical" from the walking keys and the left stick, within -1..1; "Mouse X", "Mouse Y",
  // "Mouse ScrollWheel" per-frame motion; "Look X", "Look Y" the mouse's and the right stick's look of the
  // frame; 0 otherwise.
  float axis(std::string_view name) const;
  // "Jump" is the jump key or the gamepad's A; "Run" the run key, the left stick pressed in or the left
  // shoulder button.
  bool button(std::string_view name) const;

  // The gamepad, the first one plugged in; released and centred when it is pulled out.
  bool pad_connected() const { return pad_connected_; }
  bool pad_button(PadButton b) const { return pad_.held(pad_index(b)); }
  bool pad_button_down(PadButton b) const { return pad_.down[pad_index(b)]; }
  // -1..1, sticks up and right positive, triggers 0..1; raw, without the dead zone.
  float pad_axis(PadAxis a) const { return pad_axes_[static_cast<int>(a)]; }
  // Taken by a HUD control: no one else sees that button this frame.
  void consume_pad_button(PadButton b) { pad_.clear(pad_index(b)); }
  GamepadTuning gamepad;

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
  // A script's key is the same at its place and by its letter, as on a US layout.
  void feed_key(Key k, bool down) { feed_key(k, k, down); }
  // A keyboard's key: either may be unknown (a place or a letter without a `Key`).
  void feed_key(std::optional<Key> place, std::optional<Key> letter, bool down);
  // The window names the keys of the visitor's layout by their place.
  void set_key_label(Key place, std::string label) { place_labels_[index(place)] = std::move(label); }
  void feed_pad_connected(bool connected);
  void feed_pad_button(PadButton b, bool down);
  void feed_pad_axis(PadAxis a, float value) { pending_pad_axes_[static_cast<int>(a)] = value; }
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
  static int pad_index(PadButton b) { return static_cast<int>(b); }
  static bool valid_button(int b) { return b >= 0 && b < mouse_button_count; }
  void roll_touches();
  bool bound(KeyAction a, bool down_only) const;
  Vec2 stick(PadAxis x, PadAxis y) const;

  // Held, pressed and released per frame, with the edges fed since the last frame.
  template <std::size_t N>
  struct Edges {
    std::bitset<N> held_now, down, up, pending_held, pending_down, pending_up;
    bool held(std::size_t i) const { return held_now[i] || down[i]; }
    bool any() const { return held_now.any() || down.any(); }
    void feed(std::size_t i, bool on);
    void clear(std::size_t i) { held_now[i] = down[i] = up[i] = false; }
    void roll();
  };

  struct ButtonState {
    bool held = false, down = false, up = false;
  };

  Edges<key_count> letters_, places_;
  Edges<pad_button_count> pad_;
  std::array<float, pad_axis_count> pad_axes_{}, pending_pad_axes_{};
  Vec2 pad_look_{0.0f};
  bool pad_connected_ = false, pending_pad_connected_ = false;
  std::array<std::string, key_count> place_labels_;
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
