#pragma once

namespace town {

// Spline and camera path components.
void register_paths_types();

}  // namespace town
