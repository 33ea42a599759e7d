#pragma once
// A sound played where an animated object is when its clip reaches an event, if the observer is
// within hearing distance of where the object started.
#include "engine/audio/audio.hpp"
#include "engine/core/math.hpp"
#include "engine/render/render_model.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/fwd.hpp"

namespace town {

class AudioedAnimation : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<AudioedAnimation>& t);

  float max_hearing_distance = 50.0f;

  void on_start() override;
  void play_sound_from_anim_event(engine::AudioClipRef clip);

 private:
  engine::ComponentRef<engine::Camera> observer_pos;
  engine::Vec3 pos_objet{0.0f};
};

}  // namespace town
