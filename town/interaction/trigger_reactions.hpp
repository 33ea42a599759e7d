#pragma once
// Small reactions to the observer: clip animations played forward on entering a volume and
// backward on leaving, a material colour faded by being inside, a renderer hidden while inside.
#include "engine/audio/audio.hpp"
#include "engine/core/math.hpp"
#include "engine/render/render_model.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/fwd.hpp"

#include <memory>
#include <vector>

namespace town {

class trigger_in_out : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<trigger_in_out>& t);

  std::vector<engine::ObjectRef> animated_gos;
  bool invert_behaviour = false;
  engine::ObjectRef audio_source_go;
  engine::AudioClipRef clip_when_enter_trigger;
  engine::AudioClipRef clip_when_exit_trigger;

  void on_start() override;
  void on_update() override;
  void on_body_entered();
  void on_body_left();

 private:
  void first_frame();
  void react(float speed, bool from_end, bool with_audio, const engine::AudioClipRef& clip);
  engine::AudioSource* emitter() const;

  bool play_audio_when_enter = false;
  bool play_audio_when_exit = false;
  bool started = false;
};

class change_mat_when_inside : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<change_mat_when_inside>& t);

  std::string mat;  // material asset name
  engine::Vec4 ColorWhenIn{0.0f};
  engine::Vec4 ColorWhenOut{0.0f};
  float ColorChangeSpeed = 1.0f;

  void on_start() override;
  void on_update() override;
  void say_we_are_inside(bool inside);

 private:
  std::shared_ptr<engine::Material> material_;
  engine::Vec4 target_color{0.0f};
};

class disable_when_inside : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<disable_when_inside>& t);

  bool also_set_collider = true;

  void say_we_are_inside(bool inside);
};

}  // namespace town
