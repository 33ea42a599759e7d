/*
 * Registers the two distance-driven visibility components with the engine under the same names as
 * their classes.
 */
#include "town/visibility/register.hpp"

#include "engine/scene/type_info.hpp"
#include "town/visibility/distance_visibility.hpp"

namespace town {

void register_visibility_types() {
  engine::register_type<too_far_to_display>("too_far_to_display");
  engine::register_type<house_interior_hider>("house_interior_hider");
}

}  // namespace town
