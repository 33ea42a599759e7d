#pragma once

namespace town {

// Points of interest, the look-at interaction and street names.
void register_interaction_types();

}  // namespace town
