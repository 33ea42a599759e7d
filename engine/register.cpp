#include "engine/register.hpp"

#include "engine/anim/animator.hpp"
#include "engine/physics/terrain.hpp"
#include "engine/hud/hud.hpp"
#include "engine/navigation/navigation.hpp"
#include "engine/physics/physics.hpp"
#include "engine/render/particles.hpp"
#include "engine/render/render_model.hpp"
#include "engine/render/skinned.hpp"

namespace engine {

void register_engine_types() {
  register_hud_types();
  register_anim_types();
  register_physics_types();
  register_render_types();
  register_particle_types();
  register_skinned_types();
  register_navigation_types();
  register_type<Terrain>("Terrain");
}

}  // namespace engine
