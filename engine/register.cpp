#include "engine/register.hpp"

#include "engine/anim/animator.hpp"
#include "engine/hud/hud.hpp"

namespace engine {

void register_engine_types() {
  register_hud_types();
  register_anim_types();
}

}  // namespace engine
