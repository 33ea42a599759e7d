#pragma once

namespace town {

// Sky, light and water components.
void register_environment_types();

}  // namespace town
