/*
 * Registers camera_path with the engine under the name "camera_path".
 */
#include "town/paths/register.hpp"

#include "town/paths/camera_path.hpp"

namespace town {

void register_paths_types() { engine::register_type<camera_path>("camera_path"); }

}  // namespace town
