#pragma once

namespace town {

// Application control, HUD buttons and texts, the options window, zoning and version components.
void register_frame_types();

}  // namespace town
