#include "town/interaction/register.hpp"

#include "town/interaction/doors.hpp"
#include "town/interaction/trigger_reactions.hpp"

namespace town {

void register_interaction_types() {
  engine::register_type<door_opener>("door_opener");
  engine::register_type<actor_mark>("actor_mark");
  engine::register_type<trigger_in_out>("trigger_in_out");
  engine::register_type<change_mat_when_inside>("change_mat_when_inside");
  engine::register_type<disable_when_inside>("disable_when_inside");
}

}  // namespace town
