/*
 * Registers the three placement components, each under the same name as its class.
 */
#include "town/placement/register.hpp"

#include "town/placement/placement_tools.hpp"

namespace town {

void register_placement_types() {
  engine::register_type<spline_go_placer>("spline_go_placer");
  engine::register_type<terrain_points>("terrain_points");
  engine::register_type<pts_to_world>("pts_to_world");
}

}  // namespace town
