/*
 * Plays the loop through a separate emitter object, created the first time this one is enabled and
 * found again through a stored reference. Enabling starts the loop, disabling stops it, and
 * destroying this object destroys the emitter.
 */
#include "town/observer/obj_audio_handler.hpp"

#include "engine/scene/field_codecs.hpp"
#include "engine/scene/world.hpp"

namespace town {

void obj_audio_handler::describe(engine::TypeBuilder<obj_audio_handler>& t) {
  t.field("emit_volume", &obj_audio_handler::emit_volume)
      .field("clip_onenable", &obj_audio_handler::clip_onenable)
      .field("clip_ondisable", &obj_audio_handler::clip_ondisable)
      .field("clip_loop", &obj_audio_handler::clip_loop)
      .field("emit_min_dist", &obj_audio_handler::emit_min_dist)
      .field("emit_max_dist", &obj_audio_handler::emit_max_dist);
}

engine::AudioSource* obj_audio_handler::source() const {
  engine::SceneObject* o = emitter.get();
  return o ? o->get_component<engine::AudioSource>() : nullptr;
}

// A sibling of this object, so that it keeps sounding while this object is inactive.
engine::AudioSource* obj_audio_handler::make_emitter() {
  engine::SceneObject& self = game_object();
  engine::SceneObject& o = world().create_object("audio_emitter", self.parent());
  // Both objects share a parent, so equal local positions put them at the same place; this is done
  // once, at creation.
  o.set_local_position(self.local_position());
  emitter = o.ref();
  // Only a maximum more than 0.1 below the minimum is raised: minimum 5 with maximum 1.1 gives
  // 5.1.
  if (emit_max_dist < emit_min_dist - 0.1f) emit_max_dist = emit_min_dist + 0.1f;
  auto& s = o.add_component<engine::AudioSource>();
  s.play_on_create = false;
  s.volume = emit_volume;
  s.min_distance = emit_min_dist;
  s.max_distance = emit_max_dist;
  s.spatial_blend = 1.0f;
  s.loop = true;
  s.clip = clip_loop;
  return &s;
}

void obj_audio_handler::on_enabled() {
  engine::AudioSource* s = emitter ? source() : make_emitter();
  if (!s) return;
  s->play();
  if (!clip_onenable.name.empty()) s->play_one_shot(clip_onenable);
}

void obj_audio_handler::on_disabled() {
  engine::AudioSource* s = source();
  if (!s) return;
  s->stop();
  // Sent through the emitter, which is not a child of this object and so stays active.
  if (!clip_ondisable.name.empty()) s->play_one_shot(clip_ondisable);
}

void obj_audio_handler::on_destroyed() {
  // Being a sibling, the emitter would not go away with this object's own children.
  if (engine::SceneObject* o = emitter.get()) world().destroy(*o);
}

}  // namespace town
