/*
 * Lets a looping audio source follow a character's walk. on_start() looks up the body and the
 * source once, and on_late_update() then turns the body's speed into pitch and volume, starting or
 * stopping the source as needed.
 */
#include "engine/audio/footstep_sound.hpp"

#include "engine/scene/field_codecs.hpp"
#include "engine/scene/world.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

void FootstepSound::describe(TypeBuilder<FootstepSound>& t) {
  t.field("walk_speed", &FootstepSound::walk_speed)
      .field("volume", &FootstepSound::volume)
      .field("min_speed", &FootstepSound::min_speed)
      .field("min_pitch", &FootstepSound::min_pitch)
      .field("max_pitch", &FootstepSound::max_pitch);
}

void FootstepSound::on_start() {
  if (auto* body = game_object().get_component_in_parent<CharacterController>()) body_.handle = body->handle();
  if (auto* source = game_object().get_component<AudioSource>()) {
    source_.handle = source->handle();
    source->loop = true;
  }
  if (!body_ || !source_) {
    world().log.linef("FootstepSound on \"{}\": no {} to follow; it stays silent", game_object().path(),
                      body_ ? "audio source on its object" : "character body on its object or above");
  }
}

float FootstepSound::walking_speed() const {
  const CharacterController* body = body_.get();
  // A body not moved in this frame still carries the velocity of an earlier move, which must not
  // be heard.
  if (!body || !body->is_grounded() || body->moved_in_frame() != world().time.frame_count) return 0.0f;
  const Vec3 v = body->velocity();
  return std::hypot(v.x, v.z);
}

void FootstepSound::on_late_update() {
  AudioSource* source = source_.get();
  if (!source) return;
  const float speed = walking_speed();
  // Negated so that a speed that is not a number counts as standing.
  if (!(speed >= min_speed)) {
    if (source->playing()) source->stop();
    return;
  }
  const float factor = std::min(std::sqrt(speed / std::max(walk_speed, 0.01f)), max_pitch);
  // At speed 0.48 and walk_speed 3 the factor is 0.4: the pitch is held at 0.5, but the volume
  // drops to 0.2.
  source->pitch = std::max(factor, min_pitch);
  source->volume = volume * factor;
  // play() starts the clip from its beginning, so it must not be called while the loop runs.
  if (!source->playing()) source->play();
}

}  // namespace engine
