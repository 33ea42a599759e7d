#pragma once
// A looping positional sound that starts and stops with its object's activity, with optional
// sounds played once on activation and on deactivation.
#include "engine/audio/audio.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/fwd.hpp"

namespace town {

class obj_audio_handler : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<obj_audio_handler>& t);

  float emit_volume = 1.0f;
  engine::AudioClipRef clip_onenable;
  engine::AudioClipRef clip_ondisable;
  engine::AudioClipRef clip_loop;
  float emit_min_dist = 1.0f;
  float emit_max_dist = 1.1f;

  engine::SceneObject* emitter_object() const { return emitter.get(); }

  void on_enabled() override;
  void on_disabled() override;
  void on_destroyed() override;

 private:
  engine::AudioSource* make_emitter();
  engine::AudioSource* source() const;

  engine::ObjectRef emitter;
};

}  // namespace town
