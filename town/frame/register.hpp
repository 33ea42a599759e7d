#pragma once

namespace town {

// Messenger, application control, HUD buttons, start-up settings, zoning and version components.
void register_frame_types();

}  // namespace town
