/*
 * Makes the text, image and button components known to the type registry by name.
 */
#include "engine/hud/register.hpp"

#include "engine/hud/hud.hpp"

namespace engine {

void register_hud_types() {
  register_type<HudText>("HudText");
  register_type<HudImage>("HudImage");
  register_type<HudButton>("HudButton");
}

}  // namespace engine
