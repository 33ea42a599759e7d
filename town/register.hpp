#pragma once

namespace town {

// The one place that registers every component type the scenes may name.
void register_all_types();

}  // namespace town
