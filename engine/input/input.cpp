#include "engine/input/input.hpp"

#include <algorithm>
#include <utility>

namespace engine {

bool Input::key(std::string_view name) const {
  const auto k = key_from_name(name);
  return k && key(*k);
}

bool Input::any_key() const {
  return held_.any() || down_.any() ||
         std::any_of(mouse_.begin(), mouse_.end(), [](const ButtonState& b) { return b.held || b.down; });
}

float Input::axis(std::string_view name) const {
  const auto pair = [this](Key neg1, Key neg2, Key pos1, Key pos2) {
    const float pos = (key(pos1) || key(pos2)) ? 1.0f : 0.0f;
    const float neg = (key(neg1) || key(neg2)) ? 1.0f : 0.0f;
    return pos - neg;
  };
  if (name == "Horizontal") return pair(Key::a, Key::left, Key::d, Key::right);
  if (name == "Vertical") return pair(Key::s, Key::down, Key::w, Key::up);
  if (name == "Mouse X") return mouse_delta_.x * mouse_sensitivity;
  if (name == "Mouse Y") return mouse_delta_.y * (invert_mouse_y ? -mouse_sensitivity : mouse_sensitivity);
  if (name == "Mouse ScrollWheel") return scroll_;
  return 0.0f;
}

bool Input::button(std::string_view name) const { return name == "Jump" && key(Key::space); }

void Input::feed_key(Key k, bool down) {
  const int i = index(k);
  if (pending_held_[i] == down) return;
  pending_held_[i] = down;
  if (down) {
    pending_down_[i] = true;
  } else {
    pending_up_[i] = true;
  }
}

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
  it->delta_position += position - it->position;
  it->position = position;
  // An ended touch stays ended for the frame even if it also moved.
  if (it->phase != TouchPhase::began || phase == TouchPhase::ended || phase == TouchPhase::canceled) it->phase = phase;
}

void Input::roll_touches() {
  touches_ = pending_touches_;
  std::erase_if(pending_touches_,
                [](const Touch& t) { return t.phase == TouchPhase::ended || t.phase == TouchPhase::canceled; });
  for (Touch& t : pending_touches_) {
    t.phase = TouchPhase::stationary;
    t.delta_position = Vec2(0.0f);
  }
}

void Input::begin_frame(World& world) {
  apply_due_events(world);
  held_ = pending_held_;
  down_ = std::exchange(pending_down_, {});
  up_ = std::exchange(pending_up_, {});
  mouse_ = pending_mouse_;
  for (ButtonState& s : pending_mouse_) s.down = s.up = false;
  mouse_position_ = pending_mouse_position_;
  mouse_delta_ = std::exchange(pending_mouse_delta_, Vec2(0.0f));
  scroll_ = std::exchange(pending_scroll_, 0.0f);
  roll_touches();
  presses_.swap(pending_presses_);
  pending_presses_.clear();
}

}  // namespace engine
