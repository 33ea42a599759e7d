#pragma once
// Painted signs of the demo town: boards whose faces carry a name, lettered from the system's own serif font so
// that a visitor reads them as the HUD's text is read.
#include "output.hpp"

#include <nlohmann/json.hpp>

#include <string>

namespace content_gen {

// A board of `width` x `height` metres, 8 cm thick, centred at `pos` and turned by `yaw` about y, lettered on both
// faces with the sign's text. `sign` is one of the names write_signs paints (sign_<name> is its material).
nlohmann::json sign_board(const std::string& name, const std::string& sign, float x, float y, float z, float yaw,
                          float width, float height);

// The signs' pictures and materials, and the board they are drawn on.
void write_signs(Output& out);

}  // namespace content_gen
