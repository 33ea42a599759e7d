/*
 * Hands the engine the three component classes of the observer's map, each under a string equal to
 * its class name.
 */
#include "town/map/register.hpp"

#include "town/map/crosshair.hpp"
#include "town/map/gui_3d.hpp"
#include "town/map/map_tags.hpp"

namespace town {

void register_map_types() {
  engine::register_type<GUI_3D_handler>("GUI_3D_handler");
  engine::register_type<map_tag_orienter_toward_cam_and_zoomer>("map_tag_orienter_toward_cam_and_zoomer");
  engine::register_type<crosshair_handler>("crosshair_handler");
}

}  // namespace town
