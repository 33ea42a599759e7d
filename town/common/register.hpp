#pragma once

namespace town {

// The messenger and the start-up settings, which every subsystem reads.
void register_common_types();

}  // namespace town
