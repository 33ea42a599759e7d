/*
 * Registers the town's interaction components with the engine, each under a string equal to its
 * class name. The strings are separate from the C++ names, so renaming a class leaves its
 * registered name unchanged until the string is edited as well.
 */
#include "town/interaction/register.hpp"

#include "engine/scene/world.hpp"
#include "town/interaction/doors.hpp"
#include "town/interaction/scene_interaction_obj.hpp"
#include "town/interaction/scene_interaction_script.hpp"
#include "town/interaction/street_name_display.hpp"
#include "town/interaction/trigger_reactions.hpp"

namespace town {

void register_interaction_types() {
  engine::register_type<door_opener>("door_opener");
  engine::register_type<actor_mark>("actor_mark");
  engine::register_type<trigger_in_out>("trigger_in_out");
  engine::register_type<change_mat_when_inside>("change_mat_when_inside");
  engine::register_type<disable_when_inside>("disable_when_inside");
  engine::register_type<scene_interaction_obj>("scene_interaction_obj");
  engine::register_type<scene_interaction_script>("scene_interaction_script");
  engine::register_type<street_name_display>("street_name_display");
}

}  // namespace town
