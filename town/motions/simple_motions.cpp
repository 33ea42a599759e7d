/*
 * Moves objects by formula, without clips. oscille adds sine offsets to the pose recorded at
 * start, so nothing accumulates in the pose itself; its phases are the running state. rotate turns
 * its object a little each update. sprite_anim checks its sheet at start, sets the texture scale
 * to one cell, and then lets a task call step at the frame rate to move the texture offset.
 * Without a usable sheet the task is never started.
 */
#include "town/motions/simple_motions.hpp"

#include "engine/scene/field_codecs.hpp"
#include "engine/scene/world.hpp"

#include <cmath>

namespace town {
namespace {

const std::string main_tex = "_MainTex";

// A translation phase wraps at 2π; the offset is the sine of the new phase.
float swing(bool on, float& phase, float amplitude, float speed, float wrap, float dt) {
  // A disabled axis gives no offset and keeps its phase, so it resumes from there when enabled
  // again.
  if (!on) return 0.0f;
  // The wrap comes before the step, so the stored phase may pass the limit by one step: 6.2 + 0.1
  // is kept as 6.3 and wrapped on the next call. Wrapping keeps the float small enough for fine
  // steps.
  phase = std::fmod(phase, wrap) + dt * speed;
  return amplitude * std::sin(phase);
}

}  // namespace

void oscille::describe(engine::TypeBuilder<oscille>& t) {
  t.field("enable_translate_X", &oscille::enable_translate_X)
      .field("angle_tx", &oscille::angle_tx)
      .field("amp_tx", &oscille::amp_tx)
      .field("vit_tx", &oscille::vit_tx)
      .field("enable_rotate_X", &oscille::enable_rotate_X)
      .field("enable_rnd_start_rotx", &oscille::enable_rnd_start_rotx)
      .field("angle_rx", &oscille::angle_rx)
      .field("amp_rx", &oscille::amp_rx)
      .field("vit_rx", &oscille::vit_rx)
      .field("enable_translate_Y", &oscille::enable_translate_Y)
      .field("angle_ty", &oscille::angle_ty)
      .field("amp_ty", &oscille::amp_ty)
      .field("vit_ty", &oscille::vit_ty)
      .field("enable_rotate_Y", &oscille::enable_rotate_Y)
      .field("enable_rnd_start_roty", &oscille::enable_rnd_start_roty)
      .field("angle_ry", &oscille::angle_ry)
      .field("amp_ry", &oscille::amp_ry)
      .field("vit_ry", &oscille::vit_ry)
      .field("enable_translate_Z", &oscille::enable_translate_Z)
      .field("angle_tz", &oscille::angle_tz)
      .field("amp_tz", &oscille::amp_tz)
      .field("vit_tz", &oscille::vit_tz)
      .field("enable_rotate_Z", &oscille::enable_rotate_Z)
      .field("enable_rnd_start_rotz", &oscille::enable_rnd_start_rotz)
      .field("angle_rz", &oscille::angle_rz)
      .field("amp_rz", &oscille::amp_rz)
      .field("vit_rz", &oscille::vit_rz);
}

void oscille::on_start() {
  M_2PI = 6.2831855f;
  // The position is taken in world space but the rotation in local space: a moving parent does not
  // carry the object along, while its turns still reach it.
  pos_orig = game_object().position();
  rot_orig = game_object().local_rotation();
  trans = engine::Vec3{0.0f};
  engine::Random& random = world().random;
  // A random start replaces the authored phase, so that copies of one object do not swing in step.
  if (enable_rnd_start_rotx) angle_rx = 360.0f * random.value();
  if (enable_rnd_start_roty) angle_ry = 360.0f * random.value();
  if (enable_rnd_start_rotz) angle_rz = 360.0f * random.value();
}

// The rotation phases wrap at 360 although the sine reads them as radians, so the swing jumps a little at each
// wrap, as the motions were tuned with.
void oscille::on_update() {
  const float dt = world().time.delta_time;
  trans.x = swing(enable_translate_X, angle_tx, amp_tx, vit_tx, M_2PI, dt);
  trans.y = swing(enable_translate_Y, angle_ty, amp_ty, vit_ty, M_2PI, dt);
  trans.z = swing(enable_translate_Z, angle_tz, amp_tz, vit_tz, M_2PI, dt);
  rx = swing(enable_rotate_X, angle_rx, amp_rx, vit_rx, 360.0f, dt);
  ry = swing(enable_rotate_Y, angle_ry, amp_ry, vit_ry, 360.0f, dt);
  rz = swing(enable_rotate_Z, angle_rz, amp_rz, vit_rz, 360.0f, dt);
  engine::SceneObject& o = game_object();
  // Written on every update, even with all translations off, so the object is held at its start
  // position against other movers.
  o.set_position(pos_orig + trans);
  // The swing is multiplied on the left, so it turns about the parent's axes and not about the
  // object's already rotated ones.
  o.set_local_rotation(engine::euler(rx, ry, rz) * rot_orig);
}

void rotate::describe(engine::TypeBuilder<rotate>& t) {
  t.field("rot_speed_x", &rotate::rot_speed_x)
      .field("rot_speed_y", &rotate::rot_speed_y)
      .field("rot_speed_z", &rotate::rot_speed_z);
}

void rotate::on_update() {
  // Speeds are per second: 90 with a frame of 0.02 s turns by 1.8.
  game_object().rotate(engine::Vec3{rot_speed_x, rot_speed_y, rot_speed_z} * world().time.delta_time);
}

void sprite_anim::describe(engine::TypeBuilder<sprite_anim>& t) {
  t.field("columns", &sprite_anim::columns)
      .field("rows", &sprite_anim::rows)
      .field("framesPerSecond", &sprite_anim::framesPerSecond)
      .field("play_reverse", &sprite_anim::play_reverse)
      .field("nb_frames", &sprite_anim::nb_frames)
      .field("start_index", &sprite_anim::start_index)
      .task("updateTiling", &sprite_anim::updateTiling)
      .task("updateTilingRewind", &sprite_anim::updateTilingRewind);
}

// A sheet without a frame or a rate would divide by zero: it stays on its first picture instead.
bool sprite_anim::sheet_usable() {
  const std::string where = game_object().path();
  if (columns < 1 || rows < 1) {
    world().log.linef("sprite_anim on \"{}\": a sprite sheet of {} columns and {} rows; it needs at least 1 of each",
                      where, columns, rows);
    return false;
  }
  // The negated test also refuses NaN. The tasks divide by this rate to get their waiting time.
  if (!(framesPerSecond > 0.0f)) {
    world().log.linef("sprite_anim on \"{}\": framesPerSecond {} is not above 0; the sheet stays still", where,
                      framesPerSecond);
    return false;
  }
  auto* r = game_object().get_component<engine::MeshRenderer>();
  if (!r || !r->material) {
    world().log.linef("sprite_anim on \"{}\": no renderer with a material; no sprite sheet to step", where);
    return false;
  }
  // Set only after all checks pass. While it is null, step returns before it divides by columns.
  sheet = r->material;
  return true;
}

void sprite_anim::on_start() {
  if (!sheet_usable()) return;
  // Shrinks the texture window to one cell: 4 columns and 2 rows give 0.25 by 0.5.
  sheet->set_texture_scale(main_tex, {1.0f / static_cast<float>(columns), 1.0f / static_cast<float>(rows)});
  index = start_index;
  // Zero stands for the full sheet; a smaller count leaves out empty cells at its end.
  if (nb_frames == 0) nb_frames = columns * rows;
  start_done = true;
  begin();
}

void sprite_anim::on_enabled() {
  // Before on_start has checked the sheet no task may run, and on_start begins the first one
  // itself.
  if (start_done) begin();
}

// The names must match those given to task in describe. The direction is read here, so a change of
// play_reverse takes effect at the next enable.
void sprite_anim::begin() { start_task(play_reverse ? "updateTilingRewind" : "updateTiling"); }

void sprite_anim::step(bool rewind) {
  if (!sheet) return;
  index += rewind ? 2 : 1;
  if (index >= nb_frames) index = 0;
  // Cells are counted along a row first. With 4 columns and 2 rows, index 5 is column 1 of row 1,
  // offset 0.25 and 0.5; with rewind the rows are counted from the other end, so y is 1 - 0.5 -
  // 0.5 = 0.
  const float c = static_cast<float>(index % columns), q = static_cast<float>(index / columns);
  const float cols = static_cast<float>(columns), rws = static_cast<float>(rows);
  const float y = rewind ? 1.0f - q / rws - 1.0f / rws : q / rws;
  sheet->set_texture_offset(main_tex, {c / cols, y});
}

engine::Task sprite_anim::updateTiling() {
  for (;;) {
    step(false);
    co_await engine::wait_seconds(1.0f / framesPerSecond);
  }
}

engine::Task sprite_anim::updateTilingRewind() {
  for (;;) {
    step(true);
    co_await engine::wait_seconds(1.0f / framesPerSecond);
  }
}

}  // namespace town
