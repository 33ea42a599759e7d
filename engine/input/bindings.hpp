#pragma once
// The keyboard's actions and the keys bound to them. Components ask the input for an action, never for a
// letter, so that the visitor's settings can move any of them to another key.
#include "engine/core/json_fwd.hpp"
#include "engine/input/keys.hpp"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class KeyAction : int {
  walk_forward,
  walk_back,
  walk_left,
  walk_right,
  run,
  jump,
  time_forward,
  time_back,
  menu,
  help,
  frame_rate,
  rain,
  normal_maps,
  distance_groups,
  toon_builder,
  toon_builder_hold,
  count
};

inline constexpr int key_action_count = static_cast<int>(KeyAction::count);

// What a bound key stands for. Walking, running, jumping and the builder's keys go by the key's place, so that
// Z Q S D on a French keyboard walk as W A S D do on an English one; letters chosen for their meaning (R for
// rain, P and M for plus and minus) go by the letter printed on the key, wherever the layout puts it.
enum class KeyMeaning { place, letter };

struct KeyActionInfo {
  std::string_view name;    // as the settings file writes it: "walk_forward"
  Key key;                  // the default, which the settings file may change
  std::optional<Key> also;  // a second key that always works: the arrows, the keypad's + and -
  KeyMeaning meaning;
};

const KeyActionInfo& key_action_info(KeyAction a);
std::optional<KeyAction> key_action_from_name(std::string_view name);

class Bindings {
 public:
  Bindings();
  Key key(KeyAction a) const { return keys_[static_cast<int>(a)]; }
  void bind(KeyAction a, Key k) { keys_[static_cast<int>(a)] = k; }
  void reset();
  // Reads an object such as {"walk_forward": "W"} with SDL's key names, in place of every binding: an action
  // left out, or whose entry cannot be read, has its default; each such entry gives one line naming it.
  std::vector<std::string> read(const Json& keys);
  // Every action with its key, as `read` takes them.
  Json write() const;

 private:
  std::array<Key, key_action_count> keys_;
};

}  // namespace engine
