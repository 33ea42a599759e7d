/*
 * Translates between Key values and their script and SDL names through one table, in which a key's
 * row number is its enum value. Both lookups scan the table from the top and return nothing for an
 * unknown name, while sdl_key_name indexes it directly.
 */
#include "engine/input/keys.hpp"

#include <algorithm>
#include <array>
#include <cctype>

namespace engine {
namespace {

struct KeyNames {
  std::string_view script, sdl;
};

// Rows must stay in the order of the Key enum. A row too many does not compile, but a missing one
// leaves an empty row at the end and shifts the names after the gap.
constexpr std::array<KeyNames, key_count> names = {{
    {"a", "A"},
    {"b", "B"},
    {"c", "C"},
    {"d", "D"},
    {"e", "E"},
    {"f", "F"},
    {"g", "G"},
    {"h", "H"},
    {"i", "I"},
    {"j", "J"},
    {"k", "K"},
    {"l", "L"},
    {"m", "M"},
    {"n", "N"},
    {"o", "O"},
    {"p", "P"},
    {"q", "Q"},
    {"r", "R"},
    {"s", "S"},
    {"t", "T"},
    {"u", "U"},
    {"v", "V"},
    {"w", "W"},
    {"x", "X"},
    {"y", "Y"},
    {"z", "Z"},
    {"0", "0"},
    {"1", "1"},
    {"2", "2"},
    {"3", "3"},
    {"4", "4"},
    {"5", "5"},
    {"6", "6"},
    {"7", "7"},
    {"8", "8"},
    {"9", "9"},
    {"space", "Space"},
    {"return", "Return"},
    {"escape", "Escape"},
    {"tab", "Tab"},
    {"backspace", "Backspace"},
    {"left shift", "Left Shift"},
    {"right shift", "Right Shift"},
    {"left ctrl", "Left Ctrl"},
    {"right ctrl", "Right Ctrl"},
    {"left alt", "Left Alt"},
    {"right alt", "Right Alt"},
    {"up", "Up"},
    {"down", "Down"},
    {"left", "Left"},
    {"right", "Right"},
    {"keypad plus", "Keypad +"},
    {"keypad minus", "Keypad -"},
    {"keypad enter", "Keypad Enter"},
    {"f1", "F1"},
    {"f2", "F2"},
    {"f3", "F3"},
    {"f4", "F4"},
    {"f5", "F5"},
    {"f6", "F6"},
    {"f7", "F7"},
    {"f8", "F8"},
    {"f9", "F9"},
    {"f10", "F10"},
    {"f11", "F11"},
    {"f12", "F12"},
}};

// The parameters are unsigned char because tolower is undefined for negative values, which a plain
// char may hold.
bool same_letters(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

}  // namespace

// Case matters here: "w" is found, "W" is not.
std::optional<Key> key_from_name(std::string_view name) {
  for (int i = 0; i < key_count; ++i) {
    if (names[i].script == name) return static_cast<Key>(i);
  }
  return std::nullopt;
}

std::optional<Key> key_from_sdl_name(std::string_view name) {
  for (int i = 0; i < key_count; ++i) {
    if (same_letters(names[i].sdl, name)) return static_cast<Key>(i);
  }
  return std::nullopt;
}

// Key::count and values outside the enum give an empty view.
std::string_view sdl_key_name(Key k) {
  const int i = static_cast<int>(k);
  return i >= 0 && i < key_count ? names[i].sdl : std::string_view();
}

}  // namespace engine
