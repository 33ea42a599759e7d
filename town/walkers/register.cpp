/*
 * Ties each walker component to the name string it is registered under. animator_state_behaviour
 * is left out, being only the base of the four animator-state behaviours registered here.
 */
#include "town/walkers/register.hpp"

#include "town/walkers/Spline_path.hpp"
#include "town/walkers/anim_selectors.hpp"

namespace town {

void register_walkers_types() {
  engine::register_type<Spline_path>("Spline_path");
  engine::register_type<human_idle_anim_handler>("human_idle_anim_handler");
  engine::register_type<anim_rnd_start>("anim_rnd_start");
  engine::register_type<anim_mixer>("anim_mixer");
  engine::register_type<random_anim_player>("random_anim_player");
  engine::register_type<uniform_random_anim_player>("uniform_random_anim_player");
  engine::register_type<random_cyclic_anim_player>("random_cyclic_anim_player");
}

}  // namespace town
