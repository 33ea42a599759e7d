#pragma once

namespace town {

// Doors, trigger reactions, points of interest with the look-at interaction, and street names.
void register_interaction_types();

}  // namespace town
