#include "town/interaction/register.hpp"

#include "engine/scene/world.hpp"
#include "town/interaction/scene_interaction_obj.hpp"
#include "town/interaction/scene_interaction_script.hpp"
#include "town/interaction/street_name_display.hpp"

namespace town {

void register_interaction_types() {
  engine::register_type<scene_interaction_obj>("scene_interaction_obj");
  engine::register_type<scene_interaction_script>("scene_interaction_script");
  engine::register_type<street_name_display>("street_name_display");
}

}  // namespace town
