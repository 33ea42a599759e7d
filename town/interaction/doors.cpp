/*
 * Eases a door between a recorded closed pose and an authored open pose, driven by body messages.
 * On start the door's own pose is copied to a marker object, which also carries the sound emitter.
 * Each stay message stops any closing and moves the door a step toward the open pose; leaving
 * starts a task that eases it back until position, rotation and scale have all arrived. The done
 * flags and spid are shared by the handlers and the task. A second component draws a guide ray
 * with a ball at its tip.
 */
#include "town/interaction/doors.hpp"

#include "engine/render/guides.hpp"
#include "engine/scene/field_codecs.hpp"
#include "engine/scene/world.hpp"
#include "town/common/messages.hpp"

#include <algorithm>

namespace town {

void door_opener::describe(engine::TypeBuilder<door_opener>& t) {
  t.field("closed_pos", &door_opener::closed_pos)
      .field("opened_pos", &door_opener::opened_pos)
      .field("DoorObject", &door_opener::DoorObject)
      .field("VitesseOuverture", &door_opener::VitesseOuverture)
      .field("acceleration", &door_opener::acceleration)
      .field("clip_on_lock", &door_opener::clip_on_lock)
      .field("clip_on_unlock", &door_opener::clip_on_unlock)
      .field("clip_on_move", &door_opener::clip_on_move)
      .field("audio_volume", &door_opener::audio_volume)
      .field("min_distance", &door_opener::min_distance)
      .field("pitch_random", &door_opener::pitch_random)
      .handler<&door_opener::on_body_entered>(msg::on_body_entered)
      .handler<&door_opener::on_body_stays>(msg::on_body_stays)
      .handler<&door_opener::on_body_left>(msg::on_body_left)
      .task("close_door", &door_opener::close_door);
}

// Must run while the door still stands closed, since its pose at this moment becomes the closed
// pose and replaces whatever closed_pos held before.
void door_opener::on_start() {
  engine::SceneObject& marker = world().create_object("closed_door_pos", &game_object());
  if (engine::SceneObject* door = DoorObject.get()) {
    marker.set_position_and_rotation(door->position(), door->rotation());
    marker.set_local_scale(door->local_scale());
  } else {
    world().log.linef("door_opener on \"{}\": no DoorObject; nothing moves", game_object().path());
  }
  auto& s = marker.add_component<engine::AudioSource>();
  s.volume = audio_volume;
  s.play_on_create = false;
  s.min_distance = min_distance;
  // The range ends just past min_distance: with 1 it is 1.1, so the sound drops out almost at once
  // beyond it.
  s.max_distance = min_distance + 0.1f;
  s.loop = false;
  closed_pos = marker.ref();
}

engine::AudioSource* door_opener::emitter() const {
  engine::SceneObject* m = closed_pos.get();
  return m ? m->get_component<engine::AudioSource>() : nullptr;
}

void door_opener::random_pitch() {
  // Spreads the pitch evenly around 1: with pitch_random 0.2, a random value of 0 gives 0.9 and a
  // value of 1 gives 1.1.
  if (engine::AudioSource* s = emitter()) s->pitch = 1.0f + world().random.value() * pitch_random - 0.5f * pitch_random;
}

void door_opener::play(const engine::AudioClipRef& clip) {
  engine::AudioSource* s = emitter();
  if (s && !clip.name.empty()) s->play_one_shot(clip);
}

void door_opener::on_body_entered() {
  // The unlock sound belongs to a door that was fully closed; entering again while it is still
  // closing gives the move sound alone.
  if (closed) {
    random_pitch();
    play(clip_on_unlock);
  }
  play(clip_on_move);
  closed = pos_done = rot_done = scl_done = false;
  spid = VitesseOuverture;
}

// Covers the fraction t of the remaining gap, so repeated calls slow down near the pose: 4 units
// away with t 0.25 moves 1 unit, then 0.75. The clamp keeps a long step or high speed from
// overshooting.
void door_opener::move_toward(const engine::SceneObject& pose, float t, bool pos, bool rot, bool scl) {
  engine::SceneObject* door = DoorObject.get();
  if (!door) return;
  const float clamped = std::clamp(t, 0.0f, 1.0f);
  if (pos) door->set_position(door->position() + (pose.position() - door->position()) * clamped);
  if (rot) door->set_rotation(engine::slerp(door->rotation(), pose.rotation(), clamped));
  if (scl) door->set_local_scale(door->local_scale() + (pose.local_scale() - door->local_scale()) * clamped);
}

void door_opener::on_body_stays() {
  // The closing task has to stop first, or both would pull the door in opposite directions.
  stop_task("close_door");
  if (const engine::SceneObject* open = opened_pos.get()) {
    move_toward(*open, world().time.fixed_delta_time * spid, true, true, true);
  }
  spid += acceleration;
}

void door_opener::on_body_left() {
  random_pitch();
  play(clip_on_move);
  start_task("close_door");
}

engine::Task door_opener::close_door() {
  // Starts again from the base speed, as the stay handler has raised spid; with 1 and 0.1 the
  // steps use 1.0, 1.1, 1.2 and so on.
  spid = VitesseOuverture;
  while (!closed) {
    const engine::SceneObject* target = closed_pos.get();
    const engine::SceneObject* door = DoorObject.get();
    if (target && door) {
      const engine::Vec3 dp = door->position() - target->position();
      // Squared distance, so the limit is about 0.00001 units. A part that has arrived is no
      // longer moved, and its flag holds until the next body enters.
      if (glm::dot(dp, dp) < 9.99999944e-11f) pos_done = true;
      // The dot product of two equal unit quaternions is 1; this limit leaves about 0.16 degrees.
      if (glm::dot(door->rotation(), target->rotation()) > 0.999999f) rot_done = true;
      const engine::Vec3 ds = door->local_scale() - target->local_scale();
      if (glm::dot(ds, ds) < 9.99999944e-11f) scl_done = true;
      move_toward(*target, world().time.delta_time * spid, !pos_done, !rot_done, !scl_done);
    } else {
      // With the door or marker gone there is nothing to wait for, so the task ends as closed
      // instead of looping on.
      pos_done = rot_done = scl_done = true;
    }
    spid += acceleration;
    if (!pos_done || !rot_done || !scl_done) {
      co_await engine::wait_seconds(0.03f);
      continue;
    }
    closed = true;
    random_pitch();
    play(clip_on_lock);
  }
}

void actor_mark::describe(engine::TypeBuilder<actor_mark>& t) {
  t.field("ShowMarkOnAxis", &actor_mark::ShowMarkOnAxis)
      .field("size", &actor_mark::size)
      .field("always_draw", &actor_mark::always_draw);
}

void actor_mark::on_draw_guides() {
  static constexpr engine::Vec4 cyan{0.0f, 1.0f, 1.0f, 1.0f};
  static constexpr engine::Vec3 axis[3] = {engine::vec_right, engine::vec_up, engine::vec_forward};
  const engine::SceneObject& self = game_object();
  // The enum value indexes the axis table, so the order X, Y, Z must match right, up, forward.
  const engine::Vec3 dir = self.rotation() * axis[static_cast<int>(ShowMarkOnAxis)] * size;
  engine::Guides& g = world().singleton<engine::Guides>();
  g.ray(self.position(), dir, cyan);
  g.sphere(self.position() + dir, size / 10.0f, cyan);
}

}  // namespace town
