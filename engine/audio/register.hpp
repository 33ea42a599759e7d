#pragma once

namespace engine {

void register_audio_types();

}  // namespace engine
