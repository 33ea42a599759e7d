/*
 * Registers the four weather components with the engine, each under a string equal to its class
 * name.
 */
#include "town/weather/register.hpp"

#include "town/weather/weather.hpp"

namespace town {

void register_weather_types() {
  engine::register_type<raindome_builder>("raindome_builder");
  engine::register_type<texture_scroller>("texture_scroller");
  engine::register_type<rain_toggle>("rain_toggle");
  engine::register_type<bump_shower>("bump_shower");
}

}  // namespace town
