#pragma once

namespace town {

// Registers the wandering animals, the seagulls and the carts.
void register_animals_types();

}  // namespace town
