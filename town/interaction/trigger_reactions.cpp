/*
 * Reacts to bodies and inside messages in three ways: playing animations with a sound, fading a
 * material's colour, and hiding an object. The animation component plays one way on entering and
 * the other way on leaving, with invert_behaviour swapping the two. The colour component only
 * stores a target on the message and does its fading in on_update, while hiding takes effect at
 * once.
 */
#include "town/interaction/trigger_reactions.hpp"

#include "engine/anim/animation.hpp"
#include "engine/physics/colliders.hpp"
#include "engine/render/material_files.hpp"
#include "engine/scene/world.hpp"
#include "town/common/messages.hpp"

#include <algorithm>

namespace town {

void trigger_in_out::describe(engine::TypeBuilder<trigger_in_out>& t) {
  t.field("animated_gos", &trigger_in_out::animated_gos)
      .field("invert_behaviour", &trigger_in_out::invert_behaviour)
      .field("audio_source_go", &trigger_in_out::audio_source_go)
      .field("clip_when_enter_trigger", &trigger_in_out::clip_when_enter_trigger)
      .field("clip_when_exit_trigger", &trigger_in_out::clip_when_exit_trigger)
      .handler<&trigger_in_out::on_body_entered>(msg::on_body_entered)
      .handler<&trigger_in_out::on_body_left>(msg::on_body_left);
}

engine::AudioSource* trigger_in_out::emitter() const {
  engine::SceneObject* o = audio_source_go.get();
  return o ? o->get_component<engine::AudioSource>() : nullptr;
}

void trigger_in_out::on_start() {
  const bool has_emitter = emitter() != nullptr;
  // Decided once at start, so a clip assigned later does not turn its sound on.
  play_audio_when_enter = has_emitter && !clip_when_enter_trigger.name.empty();
  play_audio_when_exit = has_emitter && !clip_when_exit_trigger.name.empty();
}

void trigger_in_out::on_update() {
  if (!started) first_frame();
}

void trigger_in_out::first_frame() {
  if (invert_behaviour) {
    for (const engine::ObjectRef& r : animated_gos) {
      engine::Animation* a = r ? r->get_component<engine::Animation>() : nullptr;
      engine::AnimationState* s = a ? a->default_state() : nullptr;
      if (!s) continue;
      // Inverted objects rest at the end of their animation, from where the first entry plays them
      // backward.
      s->time = s->length();
      a->play();
    }
  }
  started = true;
}

void trigger_in_out::react(float speed, bool from_end, bool with_audio, const engine::AudioClipRef& clip) {
  for (const engine::ObjectRef& r : animated_gos) {
    engine::Animation* a = r ? r->get_component<engine::Animation>() : nullptr;
    engine::AnimationState* s = a ? a->default_state() : nullptr;
    if (!s) continue;
    s->speed = speed;
    // A running animation keeps its time and only changes speed, so leaving 0.4 seconds into a
    // forward run plays back from 0.4. One that has stopped starts at the end matching its
    // direction.
    if (!a->is_playing()) s->time = from_end ? s->length() : 0.0f;
    a->play();
  }
  if (!with_audio) return;
  engine::AudioSource* e = emitter();
  if (!e) return;
  engine::AudioService* audio = world().find_service<engine::AudioService>();
  float at = 0.0f;
  if (e->playing() && e->current_clip() && e->current_clip()->length > 0.0f) {
    // Mirrors the progress of the sound being cut off: 1 second into a 4 second clip is 0.25, so a
    // new clip of 2 seconds starts at 1.5. The time is read before stop, and the length test above
    // avoids a division by zero.
    const float f = e->time() / e->current_clip()->length;
    e->stop();
    const auto next = audio ? audio->clip(world(), clip) : nullptr;
    at = next ? next->length * (1.0f - f) : 0.0f;
  }
  // The audio layer rewinds on play: the position is given once the new clip plays.
  e->clip = clip;
  e->play();
  e->set_time(at);
}

void trigger_in_out::on_body_entered() {
  // Negative speed goes together with starting from the end, here and in on_body_left, or a
  // stopped animation would have nothing left to play.
  react(invert_behaviour ? -1.0f : 1.0f, invert_behaviour, play_audio_when_enter, clip_when_enter_trigger);
}

void trigger_in_out::on_body_left() {
  react(invert_behaviour ? 1.0f : -1.0f, !invert_behaviour, play_audio_when_exit, clip_when_exit_trigger);
}

void change_mat_when_inside::describe(engine::TypeBuilder<change_mat_when_inside>& t) {
  t.field("mat", &change_mat_when_inside::mat)
      .field("ColorWhenIn", &change_mat_when_inside::ColorWhenIn)
      .field("ColorWhenOut", &change_mat_when_inside::ColorWhenOut)
      .field("ColorChangeSpeed", &change_mat_when_inside::ColorChangeSpeed)
      .handler<&change_mat_when_inside::say_we_are_inside>(msg::say_we_are_inside);
}

void change_mat_when_inside::on_start() {
  if (!mat.empty()) material_ = engine::load_material(world(), mat);
  if (!material_)
    world().log.linef("change_mat_when_inside on \"{}\": no material; nothing fades", game_object().path());
}

void change_mat_when_inside::say_we_are_inside(bool inside) { target_color = inside ? ColorWhenIn : ColorWhenOut; }

void change_mat_when_inside::on_update() {
  if (!material_) return;
  const engine::Vec4 c = material_->get_color("_Color");
  const engine::Vec4 d = target_color - c;
  // Close enough to the target, so the material is no longer written on each update.
  if (glm::dot(d, d) < 9.99999944e-11f) return;
  // Share of the remaining difference covered in this update: 0.02 seconds at speed 5 gives a
  // tenth. The clamp stops a long frame from overshooting the target colour.
  const float t = std::clamp(world().time.delta_time * ColorChangeSpeed, 0.0f, 1.0f);
  material_->set_color("_Color", c + d * t);
}

void disable_when_inside::describe(engine::TypeBuilder<disable_when_inside>& t) {
  t.field("also_set_collider", &disable_when_inside::also_set_collider)
      .handler<&disable_when_inside::say_we_are_inside>(msg::say_we_are_inside);
}

void disable_when_inside::say_we_are_inside(bool inside) {
  engine::SceneObject& self = game_object();
  // Leaving enables the renderer whatever its state was before entering; the collider below is
  // treated the same way if also_set_collider is on.
  if (auto* r = self.get_component<engine::MeshRenderer>()) r->set_enabled(!inside);
  if (!also_set_collider) return;
  if (auto* c = self.get_component<engine::Collider>()) c->set_enabled(!inside);
}

}  // namespace town
