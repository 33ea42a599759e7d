#pragma once
// Keys by their place on the keyboard, named after the key found there on a US (QWERTY) layout.
// Scene authors and input scripts write the lower-case names below; the settings file writes SDL's
// names ("W", "Left Shift", "Keypad +"). docs/INPUT.md lists both with the axes.
#include <optional>
#include <string_view>

namespace engine {

enum class Key : int {
  a,
  b,
  c,
  d,
  e,
  f,
  g,
  h,
  i,
  j,
  k,
  l,
  m,
  n,
  o,
  p,
  q,
  r,
  s,
  t,
  u,
  v,
  w,
  x,
  y,
  z,
  alpha0,
  alpha1,
  alpha2,
  alpha3,
  alpha4,
  alpha5,
  alpha6,
  alpha7,
  alpha8,
  alpha9,
  space,
  enter,
  escape,
  tab,
  backspace,
  left_shift,
  right_shift,
  left_ctrl,
  right_ctrl,
  left_alt,
  right_alt,
  up,
  down,
  left,
  right,
  keypad_plus,
  keypad_minus,
  keypad_enter,
  f1,
  f2,
  f3,
  f4,
  f5,
  f6,
  f7,
  f8,
  f9,
  f10,
  f11,
  f12,
  count
};

inline constexpr int key_count = static_cast<int>(Key::count);

std::optional<Key> key_from_name(std::string_view name);
// SDL's names, read without regard to case as SDL reads them.
std::optional<Key> key_from_sdl_name(std::string_view name);
std::string_view sdl_key_name(Key k);

}  // namespace engine
