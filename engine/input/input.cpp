/*
 * Gathers what is fed between frames in pending members and makes it current in one step, so that
 * the queries give a steady picture of the frame. begin_frame first lets a script apply its due
 * events, then rolls the pending state over. Keys are kept twice, by place and by letter, and an
 * action asks the set that its meaning names. Motion and scroll add up and restart from zero each
 * frame, while held keys, positions and stick values last until fed again.
 */
#include "engine/input/input.hpp"

#include "engine/scene/world.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {

template <std::size_t N>
void Input::Edges<N>::feed(std::size_t i, bool on) {
  // A repeated report of the same state makes no new edge, so a key's auto-repeat is not a second
  // press.
  if (pending_held[i] == on) return;
  pending_held[i] = on;
  (on ? pending_down : pending_up)[i] = true;
}

template <std::size_t N>
void Input::Edges<N>::roll() {
  // Copied, not emptied: a key stays held over the frames until its release is fed. The edges
  // below last one frame.
  held_now = pending_held;
  down = std::exchange(pending_down, {});
  up = std::exchange(pending_up, {});
}

Input::Input() {
  // Stand in until the window names the keys of the visitor's layout.
  for (int i = 0; i < key_count; ++i) place_labels_[i] = sdl_key_name(static_cast<Key>(i));
}

bool Input::key(std::string_view name) const {
  const auto k = key_from_name(name);
  return k && key(*k);
}

bool Input::any_key() const {
  // Both sets are asked, since a key may be known by its place or its letter alone.
  return letters_.any() || places_.any() || pad_.any() ||
         std::any_of(mouse_.begin(), mouse_.end(), [](const ButtonState& b) { return b.held || b.down; });
}

bool Input::bound(KeyAction a, bool down_only) const {
  const KeyActionInfo& info = key_action_info(a);
  const Edges<key_count>& keys = info.meaning == KeyMeaning::place ? places_ : letters_;
  const auto on = [&](Key k) { return down_only ? keys.down[index(k)] : keys.held(index(k)); };
  return on(bindings.key(a)) || (info.also && on(*info.also));
}

bool Input::action(KeyAction a) const { return bound(a, false); }

bool Input::action_down(KeyAction a) const { return bound(a, true); }

// For a place key the view points into place_labels_, so it holds until that label is set again.
std::string_view Input::key_label(KeyAction a) const {
  const Key k = bindings.key(a);
  return key_action_info(a).meaning == KeyMeaning::place ? std::string_view(place_labels_[index(k)])
                                                         : sdl_key_name(k);
}

std::string Input::with_key_labels(std::string_view text, KeyNamer name) const {
  std::string out;
  for (;;) {
    const std::size_t open = text.find('{');
    const std::size_t close = open == std::string_view::npos ? open : text.find('}', open);
    if (close == std::string_view::npos) break;
    const auto action = key_action_from_name(text.substr(open + 1, close - open - 1));
    // With "Press {jump} or {x}", the first pass copies "Press " and then the label; the second
    // finds no action x and copies " or {x}" as it stands. A brace left open ends the loop.
    out += text.substr(0, action ? open : close + 1);
    if (action) out += name ? name(key_label(*action)) : key_label(*action);
    text.remove_prefix(close + 1);
  }
  out += text;
  return out;
}

// Past the dead zone the stick's travel starts again from 0, so that a slow push starts a slow walk.
Vec2 Input::stick(PadAxis x, PadAxis y) const {
  const Vec2 v(pad_axis(x), pad_axis(y));
  const float length = std::min(glm::length(v), 1.0f);
  // This also keeps the division below from zero: a centred stick has length 0, and a dead zone of
  // 1 leaves no travel.
  if (length <= gamepad.dead_zone || gamepad.dead_zone >= 1.0f) return Vec2(0.0f);
  // With a dead zone of 0.2, a push of 0.6 gives (0.6 - 0.2) / 0.8 = 0.5. Dividing by the uncapped
  // length keeps a corner push at 1.
  return v * ((length - gamepad.dead_zone) / (1.0f - gamepad.dead_zone) / glm::length(v));
}

float Input::axis(std::string_view name) const {
  const auto pair = [this](KeyAction neg, KeyAction pos, float pad) {
    const float keys = (action(pos) ? 1.0f : 0.0f) - (action(neg) ? 1.0f : 0.0f);
    // Opposite keys cancel out, and a key and the stick pushed together go no faster than either
    // at its end.
    return std::clamp(keys + pad, -1.0f, 1.0f);
  };
  if (name == "Horizontal") {
    return pair(KeyAction::walk_left, KeyAction::walk_right, stick(PadAxis::left_x, PadAxis::left_y).x);
  }
  if (name == "Vertical") {
    return pair(KeyAction::walk_back, KeyAction::walk_forward, stick(PadAxis::left_x, PadAxis::left_y).y);
  }
  if (name == "Mouse X") return mouse_delta_.x * mouse_sensitivity;
  const float up = invert_mouse_y ? -1.0f : 1.0f;
  if (name == "Mouse Y") return mouse_delta_.y * mouse_sensitivity * up;
  if (name == "Look X") return mouse_delta_.x * mouse_sensitivity + pad_look_.x;
  // pad_look_ is already in look units, so the mouse's factor is not applied to it; the inversion
  // covers both.
  if (name == "Look Y") return (mouse_delta_.y * mouse_sensitivity + pad_look_.y) * up;
  if (name == "Mouse ScrollWheel") return scroll_;
  return 0.0f;
}

bool Input::button(std::string_view name) const {
  if (name == "Jump") return action(KeyAction::jump) || pad_button(PadButton::a);
  if (name == "Run") {
    return action(KeyAction::run) || pad_button(PadButton::left_stick) || pad_button(PadButton::left_shoulder);
  }
  return false;
}

void Input::feed_key(std::optional<Key> place, std::optional<Key> letter, bool down) {
  if (place) places_.feed(index(*place), down);
  if (letter) letters_.feed(index(*letter), down);
}

void Input::feed_pad_connected(bool connected) {
  pending_pad_connected_ = connected;
  if (connected) return;
  // Goes through feed so that buttons held at the unplugging get a release edge and do not stay
  // down.
  for (int b = 0; b < pad_button_count; ++b) pad_.feed(b, false);
  pending_pad_axes_.fill(0.0f);
}

void Input::feed_pad_button(PadButton b, bool down) { pad_.feed(pad_index(b), down); }

void Input::feed_mouse_button(int b, bool down) {
  if (!valid_button(b)) return;
  ButtonState& s = pending_mouse_[b];
  if (s.held == down) return;
  s.held = down;
  if (down) {
    s.down = true;
  } else {
    s.up = true;
  }
}

void Input::feed_touch(int finger_id, TouchPhase phase, Vec2 position) {
  auto it = std::find_if(pending_touches_.begin(), pending_touches_.end(),
                         [&](const Touch& t) { return t.finger_id == finger_id; });
  if (it == pending_touches_.end()) {
    pending_touches_.push_back(Touch{finger_id, phase, position, Vec2(0.0f)});
    return;
  }
  // Must use the old position, before it is replaced. Moves within one frame add up: two of 5
  // pixels give 10.
  it->delta_position += position - it->position;
  it->position = position;
  // An ended touch stays ended for the frame even if it also moved.
  if (it->phase != TouchPhase::began || phase == TouchPhase::ended || phase == TouchPhase::canceled) it->phase = phase;
}

void Input::roll_touches() {
  // Copied before the ended touches are dropped, so that readers see the end for one frame.
  touches_ = pending_touches_;
  std::erase_if(pending_touches_,
                [](const Touch& t) { return t.phase == TouchPhase::ended || t.phase == TouchPhase::canceled; });
  for (Touch& t : pending_touches_) {
    t.phase = TouchPhase::stationary;
    t.delta_position = Vec2(0.0f);
  }
}

void Input::begin_frame(World& world) {
  // Has to precede the rolls, or a script's events would show one frame late.
  apply_due_events(world);
  letters_.roll();
  places_.roll();
  pad_.roll();
  // Set before pad_look_ is worked out, because stick reads the current axes. A full push at 12
  // units per second gives 0.2 in a frame of 1/60 s.
  pad_axes_ = pending_pad_axes_;
  pad_connected_ = pending_pad_connected_;
  // The stick turns the view at a rate; the mouse's motion is already a frame's worth.
  pad_look_ = stick(PadAxis::right_x, PadAxis::right_y) * (gamepad.look_sensitivity * world.time.delta_time);
  mouse_ = pending_mouse_;
  for (ButtonState& s : pending_mouse_) s.down = s.up = false;
  mouse_position_ = pending_mouse_position_;
  mouse_delta_ = std::exchange(pending_mouse_delta_, Vec2(0.0f));
  scroll_ = std::exchange(pending_scroll_, 0.0f);
  roll_touches();
  // The swap hands last frame's presses to the pending list, which is then emptied; otherwise they
  // would run again.
  presses_.swap(pending_presses_);
  pending_presses_.clear();
}

}  // namespace engine
