/*
 * Answers an animation event by playing the given clip as a one-shot at the object's current
 * position, provided the camera found in on_start is near enough. If there was no main camera
 * then, or it has since gone, the event is ignored.
 */
#include "town/audio/AudioedAnimation.hpp"

#include "engine/scene/field_codecs.hpp"
#include "engine/scene/world.hpp"
#include "town/common/messages.hpp"

namespace town {

void AudioedAnimation::describe(engine::TypeBuilder<AudioedAnimation>& t) {
  t.field("max_hearing_distance", &AudioedAnimation::max_hearing_distance)
      .handler<&AudioedAnimation::play_sound_from_anim_event>(msg::play_sound_from_anim_event);
}

void AudioedAnimation::on_start() {
  if (engine::Camera* cam = engine::Camera::main_camera(world())) observer_pos.handle = cam->handle();
  pos_objet = game_object().position();
}

void AudioedAnimation::play_sound_from_anim_event(engine::AudioClipRef clip) {
  engine::Camera* cam = observer_pos.get();
  if (!cam) return;
  const engine::Vec3 d = cam->game_object().position() - pos_objet;
  // Comparing squares avoids a root: with 50 the limit is 2500, and a camera exactly 50 units away
  // still hears the sound.
  if (glm::dot(d, d) > max_hearing_distance * max_hearing_distance) return;
  engine::AudioService* audio = world().find_service<engine::AudioService>();
  if (!audio) return;
  engine::SceneObject* shot = audio->play_clip_at_point(world(), clip, game_object().position());
  if (!shot) return;
  if (auto* s = shot->get_component<engine::AudioSource>()) {
    // The sound is made fully positional, and its range is matched to the distance test above.
    s->spatial_blend = 1.0f;
    s->max_distance = max_hearing_distance;
  }
}

}  // namespace town
