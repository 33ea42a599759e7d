/*
 * Turns toons' heads toward a target, colours their hair and sends them walking between random
 * points. ToonLookat fixes its range and target at start, then writes the neck bone's rotation in
 * the late update, over the pose it finds there. PerToonProperties settles one hair colour and
 * hands it down the toon's object tree. toon_random_walk steers the navigation agent first, then
 * picks the animation from the agent's speed.
 */
#include "town/toons/toon_behaviours.hpp"

#include "engine/anim/animator.hpp"
#include "engine/assets/assets.hpp"
#include "engine/core/random.hpp"
#include "engine/navigation/navigation.hpp"
#include "engine/scene/world.hpp"

#include <algorithm>
#include <cmath>

namespace town {

using engine::Quat;
using engine::Vec3;

// The working values, such as sqrMaxDist and lookatTimer, are not described: on_start and
// on_late_update derive them.
void ToonLookat::describe(engine::TypeBuilder<ToonLookat>& t) {
  t.field("maxDist", &ToonLookat::maxDist)
      .field("neckBone", &ToonLookat::neckBone)
      .field("maxAngle", &ToonLookat::maxAngle)
      .field("isLooking", &ToonLookat::isLooking)
      .field("lookatTarget", &ToonLookat::lookatTarget)
      .field("preRotation", &ToonLookat::preRotation)
      .field("onlyRotOnYGlobal", &ToonLookat::onlyRotOnYGlobal)
      .field("reactionTime", &ToonLookat::reactionTime);
}

// maxDist is squared once here, so a later change to it has no effect until this runs again. A
// target already set is kept; otherwise the main camera's object is taken, if there is one.
void ToonLookat::on_start() {
  sqrMaxDist = maxDist * maxDist;
  if (!lookatTarget) {
    if (engine::Camera* cam = engine::Camera::main_camera(world())) lookatTarget = cam->game_object().ref();
  }
}

void ToonLookat::on_late_update() {
  engine::SceneObject* neck = neckBone.get();
  const engine::SceneObject* target = lookatTarget.get();
  if (!neck || !target) return;
  Vec3 t = target->position();
  const Vec3 neck_pos = neck->position();
  // Levelling the target with the neck leaves only a turn about the vertical, and makes the
  // distance below a horizontal one.
  if (onlyRotOnYGlobal) t.y = neck_pos.y;
  deltaPos = t - neck_pos;
  const float d2 = glm::dot(deltaPos, deltaPos);
  // The margin of 10 on the squared distance leaves a band where the target is out of range but
  // the blend back still runs: with maxDist 10, from 10 to about 10.49 units.
  if (d2 > sqrMaxDist + 10.0f) return;
  const float len = std::sqrt(d2);
  lookatVector = len > 1e-5f ? deltaPos / len : Vec3(0.0f);
  const Vec3 up = neck->up();
  const float angle = engine::signed_angle(lookatVector, up, -neck->forward());
  const bool in_sight = angle > -maxAngle && angle < maxAngle && d2 < sqrMaxDist;
  // Each change of sight, either way, restarts the blend at its full time. A reactionTime of zero
  // skips the blend, and with it the division by zero.
  if (in_sight != isLooking) lookatTimer = reactionTime;
  isLooking = in_sight;
  lookatRot = engine::look_rotation(lookatVector, engine::vec_up) * engine::euler(preRotation);
  // Read before the bone is written, since this frame's pose is the other end of the blend.
  const Quat animated = neck->rotation();
  if (lookatTimer > 0.0f) {
    lookatTimer -= world().time.delta_time;
    const float f = std::clamp(lookatTimer / reactionTime, 0.0f, 1.0f);
    // f falls from 1 to 0, so each branch starts at the rotation being left. With reactionTime 1
    // and 0.25 left, f is 0.25: a toon that is looking has made three quarters of the turn toward
    // the target.
    interpolatedRot = isLooking ? engine::slerp(lookatRot, animated, f) : engine::slerp(animated, lookatRot, f);
    neck->set_rotation(interpolatedRot);
  } else {
    lookatTimer = 0.0f;
    if (isLooking) neck->set_rotation(lookatRot);
  }
}

void PerToonProperties::describe(engine::TypeBuilder<PerToonProperties>& t) {
  t.field("randomColor", &PerToonProperties::randomColor)
      .field("hairsColorVariants", &PerToonProperties::hairsColorVariants)
      .field("hairsColor", &PerToonProperties::hairsColor);
}

namespace {

// Hidden parts too: the builder may show them later.
void give_hair_colour(engine::SceneObject& o, const engine::Vec4& colour) {
  // The colour goes into each renderer's own properties, so the material is not written.
  for (std::size_t i = 0; i < o.component_count(); ++i) {
    if (auto* r = dynamic_cast<engine::SkinnedMeshRenderer*>(o.component(i)))
      r->properties.colors["_HairsColor"] = colour;
  }
  for (std::size_t i = 0; i < o.child_count(); ++i) {
    if (engine::SceneObject* c = o.child(i)) give_hair_colour(*c, colour);
  }
}

}  // namespace

void PerToonProperties::RollNewHairsColor() {
  // Without randomColor, or when the palette is unnamed or can't be loaded, hairsColor keeps its
  // value and is still applied below.
  if (randomColor && !hairsColorVariants.empty()) {
    const auto palette = world().singleton<engine::Assets>().texture(hairsColorVariants, world().log);
    if (palette && palette->width > 0 && palette->height > 0) {
      engine::Random& random = world().random;
      const int x = static_cast<int>(random.range(0.0f, static_cast<float>(palette->width)));
      // The draw starts 17 rows up and spans half the height. For a height of 64, y runs from 17
      // to about 48, which is row 46 up to row 15; for a height of 16, y is held at 15, which is
      // row 0.
      const int y = 17 + static_cast<int>(random.range(0.0f, static_cast<float>(palette->height / 2)));
      // Rows count from the bottom of the palette, as texture coordinates do.
      const int column = std::min(x, palette->width - 1);
      const int row = palette->height - 1 - std::min(y, palette->height - 1);
      const std::uint8_t* p = &palette->rgba[(static_cast<std::size_t>(row) * palette->width + column) * 4];
      hairsColor = engine::Vec4(p[0], p[1], p[2], p[3]) / 255.0f;
    }
  }
  // A toon not merged into one mesh draws its hair with a renderer of its own: every part takes the
  // colour, which only the texels marked as hair show.
  give_hair_colour(game_object(), hairsColor);
}

void PerObjectProperty::describe(engine::TypeBuilder<PerObjectProperty>& t) {
  t.field("valueToChangeString", &PerObjectProperty::valueToChangeString).field("VERBOSE", &PerObjectProperty::VERBOSE);
}

void PerObjectProperty::on_start() {
  block = {};
  if (auto* r = game_object().get_component<engine::SkinnedMeshRenderer>()) skinned.handle = r->handle();
  SetNewProps();
}

void PerObjectProperty::SetNewProps() { world().log.line("viré " + game_object().name); }

void toon_random_walk::describe(engine::TypeBuilder<toon_random_walk>& t) {
  t.field("arrive_distance", &toon_random_walk::arrive_distance)
      .field("walk_anim", &toon_random_walk::walk_anim)
      .field("idle_anim", &toon_random_walk::idle_anim);
}

// Without an agent on the mesh and a navigation service, neither the destination nor the animator
// is touched.
void toon_random_walk::on_update() {
  auto* agent = game_object().get_component<engine::NavMeshAgent>();
  auto* nav = world().find_service<engine::NavigationService>();
  if (!agent || !nav || !agent->on_mesh()) return;
  if (!agent->has_destination() || agent->remaining_distance() < arrive_distance) {
    engine::Vec3 to;
    // When no point is found the old state stays, so the next update tries again.
    if (nav->random_point(world().random, to)) agent->set_destination(to);
  }
  if (auto* a = game_object().get_component_in_children<engine::Animator>()) {
    static const engine::NameId anim_select = engine::intern("animSelect");
    // The speed decides, not the destination: a toon that has somewhere to go but stands still
    // gets idle_anim.
    const bool moving = glm::length(agent->velocity()) > 0.05f;
    a->set_integer(anim_select, moving ? walk_anim : idle_anim);
  }
}

void toon_maker::describe(engine::TypeBuilder<toon_maker>& t) {
  t.field("children", &toon_maker::children)
      .field("toon_type", &toon_maker::toon_type)
      .field("male_head_idx", &toon_maker::male_head_idx)
      .field("male_body_idx", &toon_maker::male_body_idx)
      .field("male_pants_idx", &toon_maker::male_pants_idx)
      .field("male_hat_idx", &toon_maker::male_hat_idx)
      .field("male_hair_idx", &toon_maker::male_hair_idx)
      .field("male_beard_idx", &toon_maker::male_beard_idx)
      .field("female_head_idx", &toon_maker::female_head_idx)
      .field("female_body_idx", &toon_maker::female_body_idx)
      .field("female_pants_idx", &toon_maker::female_pants_idx)
      .field("female_hat_idx", &toon_maker::female_hat_idx)
      .field("female_hair_idx", &toon_maker::female_hair_idx)
      .field("child_head_idx", &toon_maker::child_head_idx)
      .field("child_body_idx", &toon_maker::child_body_idx)
      .field("child_pants_idx", &toon_maker::child_pants_idx)
      .field("child_hat_idx", &toon_maker::child_hat_idx)
      .field("child_hair_idx", &toon_maker::child_hair_idx)
      .field("eyes_idx", &toon_maker::eyes_idx)
      .field("shoes_idx", &toon_maker::shoes_idx)
      .field("hands_idx", &toon_maker::hands_idx)
      .field("accessory_a_idx", &toon_maker::accessory_a_idx)
      .field("accessory_b_idx", &toon_maker::accessory_b_idx)
      .field("accessory_c_idx", &toon_maker::accessory_c_idx)
      .field("special_toons_idx", &toon_maker::special_toons_idx);
}

}  // namespace town
