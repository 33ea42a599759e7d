/*
 * Registers the animator and animation components under their type names.
 */
#include "engine/anim/register.hpp"

#include "engine/anim/animator.hpp"

namespace engine {

void register_anim_types() {
  register_type<Animator>("Animator");
  register_type<Animation>("Animation");
}

}  // namespace engine
