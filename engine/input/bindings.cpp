/*
 * Holds the table of keyboard actions with their default keys, and turns a settings object into
 * bindings and back. Table and bindings are both indexed by the KeyAction's number. Reading starts
 * from the defaults and replaces them entry by entry, so a bad entry costs one error line and
 * leaves the rest in force.
 */
#include "engine/input/bindings.hpp"

#include "engine/core/json.hpp"

namespace engine {
namespace {

using enum KeyMeaning;

// A hostile file's names may be long: the line shows their start.
std::string shown_name(std::string_view text) {
  constexpr std::size_t shown = 40;
  std::string out(1, '"');
  out.append(text.substr(0, shown));
  // A name of exactly 40 characters is shown whole, without the dots.
  if (text.size() > shown) out.append("...");
  out.push_back('"');
  return out;
}

// Rows must follow the order of KeyAction, for lookups go by position. A row too few would still
// compile and leave an empty entry at the end.
constexpr std::array<KeyActionInfo, key_action_count> actions = {{
    {"walk_forward", Key::w, Key::up, place},
    {"walk_back", Key::s, Key::down, place},
    {"walk_left", Key::a, Key::left, place},
    {"walk_right", Key::d, Key::right, place},
    {"run", Key::right_shift, std::nullopt, place},
    {"jump", Key::space, std::nullopt, place},
    {"time_forward", Key::p, Key::keypad_plus, letter},
    {"time_back", Key::m, Key::keypad_minus, letter},
    {"menu", Key::escape, std::nullopt, place},
    {"help", Key::f1, std::nullopt, place},
    {"frame_rate", Key::f3, std::nullopt, place},
    {"rain", Key::r, std::nullopt, letter},
    {"normal_maps", Key::b, std::nullopt, letter},
    {"distance_groups", Key::g, std::nullopt, letter},
    {"toon_builder", Key::enter, std::nullopt, place},
    {"toon_builder_hold", Key::left_shift, std::nullopt, place},
}};

}  // namespace

const KeyActionInfo& key_action_info(KeyAction a) { return actions[static_cast<int>(a)]; }

std::optional<KeyAction> key_action_from_name(std::string_view name) {
  for (int i = 0; i < key_action_count; ++i) {
    if (actions[i].name == name) return static_cast<KeyAction>(i);
  }
  return std::nullopt;
}

Bindings::Bindings() { reset(); }

void Bindings::reset() {
  for (int i = 0; i < key_action_count; ++i) keys_[i] = actions[i].key;
}

std::vector<std::string> Bindings::read(const Json& keys) {
  // Comes before the type check, so that settings of the wrong shape also end in the defaults.
  reset();
  if (!keys.is_object()) return {"keys: an object of actions and key names, such as {\"walk_forward\": \"W\"}"};
  std::vector<std::string> errors;
  for (const auto& [name, value] : keys.items()) {
    const auto action = key_action_from_name(name);
    if (!action) {
      errors.push_back("keys: unknown action " + shown_name(name));
      continue;
    }
    if (!value.is_string()) {
      // The name can be printed whole here: it has matched one in the table, so it is short.
      errors.push_back("keys: " + name + " is a key name such as \"W\"");
      continue;
    }
    const auto key = key_from_sdl_name(value.get_ref<const std::string&>());
    if (!key) {
      errors.push_back("keys: " + name + ": unknown key name " + shown_name(value.get_ref<const std::string&>()));
      continue;
    }
    bind(*action, *key);
  }
  return errors;
}

Json Bindings::write() const {
  Json out = Json::object();
  // Defaults are written too, but not the second keys, which cannot be rebound.
  for (int i = 0; i < key_action_count; ++i) out[std::string(actions[i].name)] = std::string(sdl_key_name(keys_[i]));
  return out;
}

}  // namespace engine
