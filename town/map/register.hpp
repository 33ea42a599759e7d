#pragma once

namespace town {

// The map, the compass and the crosshair that the observer carries.
void register_map_types();

}  // namespace town
