/*
 * A body entering or leaving a volume becomes two messages, one for the field of view and one for
 * the walking speed. The interpolator takes the first as a target and moves its camera a little
 * closer each update. The value -1 travels the same way and means a return to the receiver's
 * normal value.
 */
#include "town/observer/observer_effects.hpp"

#include "engine/render/render_model.hpp"
#include "engine/scene/field_codecs.hpp"
#include "engine/scene/world.hpp"
#include "town/common/messages.hpp"

#include <algorithm>

namespace town {

void behav_changer_in_collider::describe(engine::TypeBuilder<behav_changer_in_collider>& t) {
  t.field("CamFovChangerObject", &behav_changer_in_collider::CamFovChangerObject)
      .field("FOV", &behav_changer_in_collider::FOV)
      .field("WalkerObject", &behav_changer_in_collider::WalkerObject)
      .field("WalkSpeed", &behav_changer_in_collider::WalkSpeed)
      .handler<&behav_changer_in_collider::on_body_entered>(msg::on_body_entered)
      .handler<&behav_changer_in_collider::on_body_left>(msg::on_body_left);
}

void behav_changer_in_collider::tell(float fov, float walk_speed) {
  static const engine::NameId change = engine::intern(msg::change_FOV);
  static const engine::NameId walk = engine::intern(msg::set_walk_speed);
  // Either reference may be empty; the other receiver is still told.
  if (engine::SceneObject* cam = CamFovChangerObject.get()) world().send(*cam, change, fov, engine::Require::yes);
  if (engine::SceneObject* w = WalkerObject.get()) world().send(*w, walk, walk_speed, engine::Require::yes);
}

void behav_changer_in_collider::on_body_entered() { tell(FOV, WalkSpeed); }

void behav_changer_in_collider::on_body_left() { tell(-1.0f, -1.0f); }

void cam_FOV_interpolator::describe(engine::TypeBuilder<cam_FOV_interpolator>& t) {
  t.field("interpolation_speed", &cam_FOV_interpolator::interpolation_speed)
      .handler<&cam_FOV_interpolator::change_FOV>(msg::change_FOV)
      .handler<&cam_FOV_interpolator::set_base_FOV>(msg::set_base_FOV);
}

void cam_FOV_interpolator::on_start() {
  if (auto* cam = game_object().get_component<engine::Camera>()) base_fov = cam->field_of_view;
}

// The comparison is exact, so only a literal -1 restores the base; other values are taken as the
// new angle.
void cam_FOV_interpolator::change_FOV(float f) { target_fov = f == -1.0f ? base_fov : f; }

// Sets the target too, so the camera heads for the new base without waiting for another message.
void cam_FOV_interpolator::set_base_FOV(float f) { base_fov = target_fov = f; }

void cam_FOV_interpolator::on_update() {
  auto* cam = game_object().get_component<engine::Camera>();
  if (!cam || cam->field_of_view == target_fov) return;
  // Each frame covers a share of the remaining gap: from 60 toward 50 at speed 1 and 0.1 s, the
  // angle goes to 59, then 58.1. The clamp keeps a long frame from overshooting the target.
  const float t = std::clamp(world().time.delta_time * interpolation_speed, 0.0f, 1.0f);
  cam->field_of_view += (target_fov - cam->field_of_view) * t;
}

}  // namespace town
