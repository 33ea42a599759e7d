#pragma once

namespace town {

// Placement aids for the scene's author.
void register_placement_types();

}  // namespace town
