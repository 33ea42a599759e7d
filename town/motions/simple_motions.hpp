/*
 * Holds components that are set up through public fields and driven by the engine's hooks. oscille
 * and rotate work on each update, while sprite_anim works in a task begun at start and again at
 * later enables.
 */
#pragma once
// Procedural motion of scene objects: sine swings along and around the axes, constant spins, and sprite-sheet
// frames stepped through a material's texture offset.
#include "engine/core/math.hpp"
#include "engine/render/render_model.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/fwd.hpp"

namespace town {

class oscille : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<oscille>& t);

  bool enable_translate_X = false;
  // The angle is the running phase: the authored value is where it starts, and on_update advances
  // it. The speed is in radians per second, so 1 takes about 6.28 s per cycle; the amplitude is in
  // world units.
  float angle_tx = 0.0f, amp_tx = 1.0f, vit_tx = 1.0f;
  bool enable_rotate_X = false, enable_rnd_start_rotx = false;
  float angle_rx = 0.0f, amp_rx = 1.0f, vit_rx = 1.0f;
  bool enable_translate_Y = false;
  float angle_ty = 0.0f, amp_ty = 1.0f, vit_ty = 1.0f;
  bool enable_rotate_Y = false, enable_rnd_start_roty = false;
  float angle_ry = 0.0f, amp_ry = 1.0f, vit_ry = 1.0f;
  bool enable_translate_Z = false;
  float angle_tz = 0.0f, amp_tz = 1.0f, vit_tz = 1.0f;
  bool enable_rotate_Z = false, enable_rnd_start_rotz = false;
  float angle_rz = 0.0f, amp_rz = 1.0f, vit_rz = 1.0f;

  void on_start() override;
  void on_update() override;

 private:
  // Rest pose recorded by on_start; each update builds the new pose from it.
  engine::Vec3 pos_orig{0.0f};
  engine::Quat rot_orig{1.0f, 0.0f, 0.0f, 0.0f};
  engine::Vec3 trans{0.0f};
  float M_2PI = 6.2831855f;
  float rx = 0.0f, ry = 0.0f, rz = 0.0f;
};

class rotate : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<rotate>& t);

  float rot_speed_x = 1.0f, rot_speed_y = 1.0f, rot_speed_z = 1.0f;

  void on_update() override;
};

class sprite_anim : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<sprite_anim>& t);

  std::int32_t columns = 2;
  std::int32_t rows = 2;
  float framesPerSecond = 10.0f;
  bool play_reverse = false;
  // Number of cells to play; on_start replaces 0 with columns * rows, 4 for the default sheet.
  std::int32_t nb_frames = 0;
  std::int32_t start_index = 0;

  std::int32_t frame_index() const { return index; }
  // One step of `updateTiling`, or of `updateTilingRewind` with `rewind`.
  void step(bool rewind);

  void on_start() override;
  void on_enabled() override;

 private:
  engine::Task updateTiling();
  engine::Task updateTilingRewind();
  void begin();
  bool sheet_usable();

  // Null until on_start accepts the sheet, and step does nothing while it is.
  std::shared_ptr<engine::Material> sheet;
  std::int32_t index = 0;
  bool start_done = false;
};

}  // namespace town
