#pragma once

namespace town {

// Doors and trigger reactions.
void register_interaction_types();

}  // namespace town
