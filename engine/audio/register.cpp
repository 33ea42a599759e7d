/*
 * Enters the two audio types in the type registry, each under a string name.
 */
#include "engine/audio/register.hpp"

#include "engine/audio/audio.hpp"
#include "engine/audio/footstep_sound.hpp"

namespace engine {

void register_audio_types() {
  register_type<AudioSource>("AudioSource");
  register_type<FootstepSound>("FootstepSound");
}

}  // namespace engine
