/*
 * Registers the six motion and relay components in one call, each under a string equal to its
 * class name.
 */
#include "town/motions/register.hpp"

#include "town/motions/relays.hpp"
#include "town/motions/simple_motions.hpp"

namespace town {

void register_motions_types() {
  engine::register_type<oscille>("oscille");
  engine::register_type<rotate>("rotate");
  engine::register_type<sprite_anim>("sprite_anim");
  engine::register_type<trig_msg_from_anim>("trig_msg_from_anim");
  engine::register_type<particle_emit_on_message>("particle_emit_on_message");
  engine::register_type<timed_go_disable>("timed_go_disable");
}

}  // namespace town
