/*
 * Registers the component types of the toon builder and of the toons themselves with the engine,
 * each under a string equal to its class name, in one call.
 */
#include "town/toons/register.hpp"

#include "town/toons/ingame_toon_builder.hpp"
#include "town/toons/toon_behaviours.hpp"

namespace town {

void register_toons_types() {
  engine::register_type<ToonLookat>("ToonLookat");
  engine::register_type<PerToonProperties>("PerToonProperties");
  engine::register_type<PerObjectProperty>("PerObjectProperty");
  engine::register_type<toon_maker>("toon_maker");
  engine::register_type<toon_random_walk>("toon_random_walk");
  engine::register_type<ToonBuilderElements>("ToonBuilderElements");
  engine::register_type<ingame_toon_builder>("ingame_toon_builder");
}

}  // namespace town
