/*
 * Pairs ten component classes of the sky, the lights and the water with string names spelled
 * exactly like the classes. A component added to these headers needs its own line here:
 * draw_cam_to_texture has one although it shares a header with ocean_handler.
 */
#include "town/environment/register.hpp"

#include "town/environment/jour_nuit.hpp"
#include "town/environment/light_behaviours.hpp"
#include "town/environment/night_listeners.hpp"
#include "town/environment/ocean_handler.hpp"
#include "town/environment/sun_flare_occlusion_handler.hpp"

namespace town {

void register_environment_types() {
  engine::register_type<jour_nuit>("jour_nuit");
  engine::register_type<nightNday_setter>("nightNday_setter");
  engine::register_type<night_and_day_anims_trigger>("night_and_day_anims_trigger");
  engine::register_type<infinite_billboard>("infinite_billboard");
  engine::register_type<lamp_lighter>("lamp_lighter");
  engine::register_type<sun_flare_occlusion_handler>("sun_flare_occlusion_handler");
  engine::register_type<ocean_handler>("ocean_handler");
  engine::register_type<draw_cam_to_texture>("draw_cam_to_texture");
  engine::register_type<fire_light_flicker>("fire_light_flicker");
  engine::register_type<point_light_shadow_fader>("point_light_shadow_fader");
}

}  // namespace town
