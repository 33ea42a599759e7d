#pragma once

namespace town {

// Simple motions and the relays from animations to effects.
void register_motions_types();

}  // namespace town
