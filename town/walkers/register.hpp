#pragma once

namespace town {

// Path walkers and the animation selectors of the townsfolk.
void register_walkers_types();

}  // namespace town
