#include "engine/input/keys.hpp"

#include <array>

namespace engine {
namespace {

constexpr std::array<std::string_view, key_count> names = {"a",
                                                           "b",
                                                           "c",
                                                           "d",
                                                           "e",
                                                           "f",
                                                           "g",
                                                           "h",
                                                           "i",
                                                           "j",
                                                           "k",
                                                           "l",
                                                           "m",
                                                           "n",
                                                           "o",
                                                           "p",
                                                           "q",
                                                           "r",
                                                           "s",
                                                           "t",
                                                           "u",
                                                           "v",
                                                           "w",
                                                           "x",
                                                           "y",
                                                           "z",
                                                           "0",
                                                           "1",
                                                           "2",
                                                           "3",
                                                           "4",
                                                           "5",
                                                           "6",
                                                           "7",
                                                           "8",
                                                           "9",
                                                           "space",
                                                           "return",
                                                           "escape",
                                                           "tab",
                                                           "backspace",
                                                           "left shift",
                                                           "right shift",
                                                           "left ctrl",
                                                           "right ctrl",
                                                           "left alt",
                                                           "right alt",
                                                           "up",
                                                           "down",
                                                           "left",
                                                           "right",
                                                           "keypad plus",
                                                           "keypad minus",
                                                           "keypad enter",
                                                           "f1",
                                                           "f2",
                                                           "f3",
                                                           "f4",
                                                           "f5",
                                                           "f6",
                                                           "f7",
                                                           "f8",
                                                           "f9",
                                                           "f10",
                                                           "f11",
                                                           "f12"};

}  // namespace

std::optional<Key> key_from_name(std::string_view name) {
  for (int i = 0; i < key_count; ++i) {
    if (names[i] == name) return static_cast<Key>(i);
  }
  return std::nullopt;
}

}  // namespace engine
