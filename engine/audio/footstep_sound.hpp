#pragma once
// Footsteps: the audio source on the same object loops while the character body it follows (on
// this object or an ancestor) walks on the ground, quicker, higher and louder the faster it goes,
// and stops while the body stands, is in the air or was not moved in the frame.
#include "engine/audio/audio.hpp"
#include "engine/physics/character_controller.hpp"

namespace engine {

class FootstepSound : public Component {
 public:
  static void describe(TypeBuilder<FootstepSound>& t);

  // At `walk_speed` (units per second) the clip plays as recorded, at `volume`. Steps come quicker
  // with the square root of the speed, as a walker's cadence does: factor = sqrt(speed /
  // walk_speed), at most `max_pitch`; the pitch is the factor, at least `min_pitch`, and the volume
  // `volume` × factor.
  float walk_speed = 3.0f;
  float volume = 0.5f;
  float min_speed = 0.2f;  // slower counts as standing
  float min_pitch = 0.5f;
  float max_pitch = 2.0f;

  // The horizontal speed heard in the last frame: 0 standing, in the air or not moved.
  float walking_speed() const;

  void on_start() override;
  void on_late_update() override;

 private:
  ComponentRef<CharacterController> body_;
  ComponentRef<AudioSource> source_;
};

}  // namespace engine
