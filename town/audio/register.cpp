/*
 * Ties the sound component classes to the names they are registered under; a new component of this
 * folder needs a line of its own here.
 */
#include "town/audio/register.hpp"

#include "town/audio/AudioZoneEngine.hpp"
#include "town/audio/AudioedAnimation.hpp"
#include "town/audio/curve_sound.hpp"
#include "town/audio/random_audio_player.hpp"

namespace town {

void register_audio_types() {
  engine::register_type<AudioZoneEngine>("AudioZoneEngine");
  engine::register_type<curve_sound>("curve_sound");
  engine::register_type<random_audio_player>("random_audio_player");
  engine::register_type<AudioedAnimation>("AudioedAnimation");
}

}  // namespace town
