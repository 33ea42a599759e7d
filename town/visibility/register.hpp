#pragma once

namespace town {

// Distance visibility of groups and house interiors.
void register_visibility_types();

}  // namespace town
