#pragma once

namespace town {

// The walking controller and the helpers that ride with the observer.
void register_observer_types();

}  // namespace town
