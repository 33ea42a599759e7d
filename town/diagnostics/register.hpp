#pragma once

namespace town {

// Developer tools that probe and send messages from scene files.
void register_diagnostics_types();

}  // namespace town
