/*
 * Calls the registration function of each engine module, HUD, animation, physics, rendering,
 * navigation and audio, one after the other in that fixed order.
 */
#include "engine/register.hpp"

#include "engine/anim/register.hpp"
#include "engine/audio/register.hpp"
#include "engine/hud/register.hpp"
#include "engine/navigation/register.hpp"
#include "engine/physics/register.hpp"
#include "engine/render/register.hpp"

namespace engine {

void register_engine_types() {
  register_hud_types();
  register_anim_types();
  register_physics_types();
  register_render_types();
  register_navigation_types();
  register_audio_types();
}

}  // namespace engine
