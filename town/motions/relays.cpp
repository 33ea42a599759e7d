/*
 * Turns an animation event into a particle burst: send_msg broadcasts emit_particle_once to the
 * base object, and particle_emit_on_message answers it. Apart from that chain, timed_go_disable
 * switches its object off after a delay.
 */
#include "town/motions/relays.hpp"

#include "engine/scene/field_codecs.hpp"
#include "engine/scene/world.hpp"
#include "town/common/messages.hpp"

namespace town {
namespace {

constexpr int particles_per_burst = 15;

}  // namespace

void trig_msg_from_anim::describe(engine::TypeBuilder<trig_msg_from_anim>& t) {
  t.field("base_go", &trig_msg_from_anim::base_go).handler<&trig_msg_from_anim::send_msg>(msg::send_msg);
}

void trig_msg_from_anim::on_start() {
  // An unset base falls back to the parent; on an object without a parent it stays empty and
  // send_msg does nothing.
  if (!base_go.get()) {
    if (engine::SceneObject* p = game_object().parent()) base_go = p->ref();
  }
}

void trig_msg_from_anim::send_msg(const engine::Value&) {
  static const engine::NameId message = engine::intern(msg::emit_particle_once);
  if (engine::SceneObject* base = base_go.get()) world().broadcast(*base, message, engine::Value{0});
}

void particle_emit_on_message::describe(engine::TypeBuilder<particle_emit_on_message>& t) {
  t.handler<&particle_emit_on_message::emit_particle_once>(msg::emit_particle_once);
}

void particle_emit_on_message::on_start() {
  if (auto* p = game_object().get_component<engine::ParticleSystem>()) emitter.handle = p->handle();
}

// The count in the message is ignored: the sender passes 0, and the burst size is the constant.
void particle_emit_on_message::emit_particle_once(int) {
  if (engine::ParticleSystem* p = emitter.get()) {
    p->emit(particles_per_burst);
  } else if (!told_missing) {
    // The flag limits the log to one line however often the message comes.
    told_missing = true;
    world().log.linef("particle_emit_on_message on \"{}\": no ParticleSystem on the object; no particles emitted",
                      game_object().path());
  }
}

void timed_go_disable::describe(engine::TypeBuilder<timed_go_disable>& t) {
  t.field("delay", &timed_go_disable::delay);
}

// Taken anew at each activation, so the object gets the full delay every time it is switched on.
void timed_go_disable::on_enabled() { start = world().time.time; }

void timed_go_disable::on_update() {
  if (world().time.time > start + delay) game_object().set_active(false);
}

}  // namespace town
