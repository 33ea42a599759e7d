#include "town/toons/register.hpp"

#include "town/toons/toon_behaviours.hpp"

namespace town {

void register_toons_types() {
  engine::register_type<ToonLookat>("ToonLookat");
  engine::register_type<PerToonProperties>("PerToonProperties");
  engine::register_type<PerObjectProperty>("PerObjectProperty");
  engine::register_type<toon_maker>("toon_maker");
}

}  // namespace town
