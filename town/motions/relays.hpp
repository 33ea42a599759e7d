#pragma once
// Small relays from animations to effects: an animation event broadcast to a base object, a particle burst on that
// message, and an object that switches itself off a while after each activation.
#include "engine/render/particles.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/fwd.hpp"

#include <string>

namespace town {

class trig_msg_from_anim : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<trig_msg_from_anim>& t);

  engine::ObjectRef base_go;

  // Called by an animation event of the object's clip, whatever its argument: the text is not used.
  void send_msg(const engine::Value& msg);
  void on_start() override;
};

class particle_emit_on_message : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<particle_emit_on_message>& t);

  void emit_particle_once(int count);
  void on_start() override;

 private:
  engine::ComponentRef<engine::ParticleSystem> emitter;
  bool told_missing = false;
};

class timed_go_disable : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<timed_go_disable>& t);

  float delay = 2.0f;

  void on_enabled() override;
  void on_update() override;

 private:
  float start = 0.0f;
};

}  // namespace town
