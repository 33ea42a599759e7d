/*
 * Senses what is below and above the observer and reacts to it. tofwifoo casts rays at the ground
 * in the late update and sends say_we_are_inside to its listed objects when the answer changes.
 * torch_handler takes that message and the one about night, stores both as flags, and sets its
 * torch from them on update. baisse_la_tete works apart from these, lowering the camera under a
 * low ceiling.
 */
#include "town/observer/inside_detection.hpp"

#include "engine/render/render_model.hpp"
#include "engine/scene/field_codecs.hpp"
#include "engine/scene/world.hpp"
#include "town/common/messages.hpp"

#include <algorithm>
#include <cmath>

namespace town {
namespace {

engine::Vec3 normalised(engine::Vec3 v) {
  const float length = glm::length(v);
  // A vector too short to divide by becomes zero instead of giving huge or invalid numbers.
  return length > 0.00001f ? v / length : engine::Vec3(0.0f);
}

std::uint32_t layer_bit(const engine::RaycastHit& hit) {
  const engine::SceneObject* o = hit.object.get();
  return o ? 1u << o->layer() : 0u;
}

}  // namespace

void tofwifoo::describe(engine::TypeBuilder<tofwifoo>& t) {
  t.field("collision_layer", &tofwifoo::collision_layer)
      .field("trig_layer", &tofwifoo::trig_layer)
      .field("gos_to_call", &tofwifoo::gos_to_call);
}

void tofwifoo::on_start() { tell_if_changed(); }

void tofwifoo::on_late_update() {
  const engine::SceneObject& self = game_object();
  const engine::Vec3 up = self.up();
  const engine::Vec3 forward = self.forward();
  // Both rays point down and lean ahead: V1 is 0.2 forward and 0.8 down, about 14 degrees off the
  // vertical, and V2 is 0.4 and 0.6, about 34 degrees.
  V1 = normalised(0.2f * (up + forward) - up);
  V2 = normalised(0.4f * (up + forward) - up);
  we_are_inside = false;
  if (engine::PhysicsWorld* physics = world().find_service<engine::PhysicsWorld>()) {
    bool hit_anything = false;
    we_are_inside = ray_hits_inside(*physics, V1, hit_anything);
    // The second ray is tried only when the first met something of another layer; with nothing
    // under the first, the answer is outside.
    if (hit_anything && !we_are_inside) we_are_inside = ray_hits_inside(*physics, V2, hit_anything);
  }
  tell_if_changed();
}

bool tofwifoo::ray_hits_inside(engine::PhysicsWorld& physics, engine::Vec3 direction, bool& hit_anything) {
  hit_anything = physics.raycast(game_object().position(), direction, ray_length, collision_layer, &hit);
  // Compares for equality, so trig_layer must hold exactly one bit: an object on layer 9 gives
  // 512, which a mask of two layers would not match.
  return hit_anything && layer_bit(hit) == trig_layer;
}

void tofwifoo::tell_if_changed() {
  if (we_are_inside == prev_state) return;
  // Stored before sending, so one change is told once, not again on each frame.
  prev_state = we_are_inside;
  static const engine::NameId message = engine::intern(msg::say_we_are_inside);
  for (const engine::ObjectRef& r : gos_to_call) {
    if (engine::SceneObject* o = r.get()) world().send(*o, message, we_are_inside);
  }
}

void baisse_la_tete::describe(engine::TypeBuilder<baisse_la_tete>& t) {
  t.field("hit_layer_mask", &baisse_la_tete::hit_layer_mask)
      .field("longueur_ray", &baisse_la_tete::longueur_ray)
      .field("vitesse_move_camera", &baisse_la_tete::vitesse_move_camera)
      .field("cam", &baisse_la_tete::cam)
      .field("delta", &baisse_la_tete::delta);
}

void baisse_la_tete::on_start() {
  if (!cam) {
    if (engine::Camera* main = engine::Camera::main_camera(world())) cam = main->game_object().ref();
  }
  if (engine::SceneObject* c = cam.get()) original_pos = cam_local_pos = c->local_position();
}

void baisse_la_tete::on_update() {
  engine::SceneObject* c = cam.get();
  engine::PhysicsWorld* physics = world().find_service<engine::PhysicsWorld>();
  if (!c || !physics) return;
  const bool blocked =
      physics->spherecast(game_object().position(), 0.15f, engine::vec_up, longueur_ray, hit_layer_mask, &h);
  // The amount by which the free height falls short: a ray of 0.5 that hits at 0.3 lowers the
  // camera by 0.2.
  delta = blocked ? longueur_ray - h.distance : 0.0f;
  if (delta == 0.0f && original_pos.y - cam_local_pos.y < 0.001f) {
    // The easing never quite arrives: the last millimetre is closed at once so the camera rests
    // exactly where the scene put it.
    if (cam_local_pos.y != original_pos.y) {
      cam_local_pos.y = original_pos.y;
      c->set_local_position(cam_local_pos);
    }
    return;
  }
  const float target = original_pos.y - delta;
  const float step = std::clamp(world().time.delta_time * vitesse_move_camera, 0.0f, 1.0f);
  // Eases the stored copy, not the camera's current position, so x and z are also put back to
  // their values from the start.
  cam_local_pos.y += (target - cam_local_pos.y) * step;
  c->set_local_position(cam_local_pos);
}

void torch_handler::describe(engine::TypeBuilder<torch_handler>& t) {
  t.field("go_to_set", &torch_handler::go_to_set)
      .field("inside", &torch_handler::inside)
      .field("night", &torch_handler::night)
      .handler<&torch_handler::say_we_are_inside>(msg::say_we_are_inside)
      .handler<&torch_handler::say_we_are_at_night>(msg::say_we_are_at_night);
}

void torch_handler::on_update() {
  engine::SceneObject* torch = go_to_set.get();
  if (!torch) return;
  const bool wanted = inside || night;
  // Compared with the torch's real state, so a torch switched elsewhere is corrected on the next
  // update.
  if (wanted != torch->active_self()) torch->set_active(wanted);
}

void torch_handler::say_we_are_inside(bool in) { inside = in; }

// The argument is true by day, hence the inversion.
void torch_handler::say_we_are_at_night(bool daytime) { night = !daytime; }

}  // namespace town
