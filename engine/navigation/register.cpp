/*
 * Makes the navigation components known to the type registry under their own class names.
 */
#include "engine/navigation/register.hpp"

#include "engine/navigation/navigation.hpp"
#include "engine/scene/type_info.hpp"

namespace engine {

void register_navigation_types() {
  register_type<NavMeshSurface>("NavMeshSurface");
  register_type<NavMeshAgent>("NavMeshAgent");
}

}  // namespace engine
