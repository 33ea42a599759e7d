#pragma once

namespace town {

// The audio source and the town's sound components.
void register_audio_types();

}  // namespace town
